/*
 * Names the language keys used by the download window by what they are for. Each name is a
 * reference bound to a Key constant, and TFrmDownloading::text or a TextLookup turns it into shown
 * text. Several come in caption and status pairs: the first goes to the window title, the second
 * to the status line under the file name. Others are caption and text pairs for message boxes.
 * Some are templates whose placeholders are filled through formatTemplate.
 */
#pragma once

#include "settings/LanguageKeys.h"

// The language keys of the download window and the variant list, by what they are for.
namespace DownloadTexts {
inline const QString &kCaption = Key::FrmDownloading_Caption;
inline const QString &kLabel3 = Key::FrmDownloading_Label3_Caption;
inline const QString &kLabel5 = Key::FrmDownloading_Label5_Caption;
// kCancel and kCanceling are both captions of the cancel button. The window compares the button's
// text with kCanceling to tell that a cancel is under way.
inline const QString &kCancel = Key::BtnCancelar_Caption;
inline const QString &kCanceling = Key::BtnCancelar_Caption2;
inline const QString &kClose = Key::BtnCerrar_Caption;
// kOpenFolder, kRestart and kRetry all label the same open button: normally, after a cancel, and
// after an error.
inline const QString &kOpenFolder = Key::BtnOpen_Caption;
inline const QString &kRestart = Key::BtnOpen_Caption2;
inline const QString &kRetry = Key::BtnOpen_Caption3;
inline const QString &kPlay = Key::BtnPlay_Caption;
// Title and status shown when a job starts, before any progress arrives.
inline const QString &kInitialising = Key::Str_DescargandoInicializando;
inline const QString &kInitialisingInfo = Key::Str_DescargandoInicializandoInfo;
inline const QString &kDownloading = Key::Str_Descargando;
// Progress prefixes and the audio-part title and status. They are filled through spaced, which
// puts a blank in the first placeholder.
inline const QString &kDownloadingVideo = Key::Str_DescargandoParteVideoPasoPal;
inline const QString &kAudioPartCaption = Key::Str_DescargandoParteAudioPasoCaption;
inline const QString &kAudioPartStatus = Key::Str_DescargandoParteAudioPasoPal1;
inline const QString &kDownloadingAudio = Key::Str_DescargandoParteAudioPasoPal2;
// Template filled with the percent text plus a percent sign, then the size text.
inline const QString &kPercentAndSize = Key::Str_DescargandoPorcentajeYTamanoTotal;
inline const QString &kCompleting = Key::Str_Completing;
inline const QString &kCancelingCaption = Key::Str_CancelingDownloadCaption;
inline const QString &kCancelingStatus = Key::Str_CancelingDownload;
// Title and status pairs for the three assembly kinds: merging video, rewrapping audio and
// converting audio.
inline const QString &kCompletingVideo = Key::Str_CompletingVideoFile;
inline const QString &kCompletingVideo2 = Key::Str_CompletingVideoFile2;
inline const QString &kCompletingAudio = Key::Str_CompletingAudioFile;
inline const QString &kCompletingAudio2 = Key::Str_CompletingAudioFile2;
inline const QString &kConvertingAudio = Key::Str_ConvertingAudioFile;
inline const QString &kConvertingAudio2 = Key::Str_ConvertingAudioFile2;
// Title and status pairs for a canceled, failed and completed job.
inline const QString &kCanceled = Key::Str_DownloadCanceled;
inline const QString &kCanceled2 = Key::Str_DownloadCanceled2;
inline const QString &kError = Key::Str_DownloadError;
inline const QString &kError2 = Key::Str_DownloadError2;
inline const QString &kComplete = Key::Str_DownloadComplete;
inline const QString &kComplete2 = Key::Str_DownloadComplete2;
// Caption and text pairs of the warnings shown by the file actions when a folder or file is gone,
// or when nothing plays a file.
inline const QString &kFolderMissingCaption = Key::MessageBox_FolderNotAvailable_Caption;
inline const QString &kFolderMissing = Key::MessageBox_FolderNotAvailable;
inline const QString &kFileMissingCaption = Key::MessageBox_VideofileNotAvailable_Caption;
inline const QString &kFileMissing = Key::MessageBox_VideofileNotAvailable;
inline const QString &kNoPlayerCaption = Key::MessageBox_PlayerNoAvailable_Caption;
// Template filled with the upper-case file extension followed by four line breaks.
inline const QString &kNoPlayer = Key::MessageBox_PlayerNoAvailable;
inline const QString &kUnableToPlayCaption = Key::MessageBox_UnableToPlay_Caption;
inline const QString &kUnableToPlay = Key::MessageBox_UnableToPlay;
inline const QString &kBusyCaption = Key::MessageBox_DescargaActiva_Caption;
inline const QString &kBusy = Key::MessageBox_DescargaActiva_Text;
inline const QString &kDownloadVideoAs = Key::Str_DescargarVideoComo;
inline const QString &kDownloadAudioAs = Key::Str_DescargarAudioComo;
inline const QString &kPlayVideoAs = Key::Str_ReproducirVideoComo;
inline const QString &kPlayAudioAs = Key::Str_ReproducirAudioComo;
} // namespace DownloadTexts
