#pragma once

#include <QString>

// The language keys of the download window and the variant list.
namespace DownloadTexts {
inline const QString kCaption = QStringLiteral("FrmDownloading_Caption");
inline const QString kLabel3 = QStringLiteral("FrmDownloading_Label3_Caption");
inline const QString kLabel5 = QStringLiteral("FrmDownloading_Label5_Caption");
inline const QString kCancel = QStringLiteral("BtnCancelar_Caption");
inline const QString kCanceling = QStringLiteral("BtnCancelar_Caption2");
inline const QString kClose = QStringLiteral("BtnCerrar_Caption");
inline const QString kOpenFolder = QStringLiteral("BtnOpen_Caption");
inline const QString kRestart = QStringLiteral("BtnOpen_Caption2");
inline const QString kRetry = QStringLiteral("BtnOpen_Caption3");
inline const QString kPlay = QStringLiteral("BtnPlay_Caption");
inline const QString kInitialising = QStringLiteral("Str_DescargandoInicializando");
inline const QString kInitialisingInfo = QStringLiteral("Str_DescargandoInicializandoInfo");
inline const QString kDownloading = QStringLiteral("Str_Descargando");
inline const QString kDownloadingVideo = QStringLiteral("Str_DescargandoParteVideoPasoPal");
inline const QString kAudioPartCaption = QStringLiteral("Str_DescargandoParteAudioPasoCaption");
inline const QString kAudioPartStatus = QStringLiteral("Str_DescargandoParteAudioPasoPal1");
inline const QString kDownloadingAudio = QStringLiteral("Str_DescargandoParteAudioPasoPal2");
inline const QString kPercentAndSize = QStringLiteral("Str_DescargandoPorcentajeYTamanoTotal");
inline const QString kCompleting = QStringLiteral("Str_Completing");
inline const QString kCancelingCaption = QStringLiteral("Str_CancelingDownloadCaption");
inline const QString kCancelingStatus = QStringLiteral("Str_CancelingDownload");
inline const QString kCompletingVideo = QStringLiteral("Str_CompletingVideoFile");
inline const QString kCompletingVideo2 = QStringLiteral("Str_CompletingVideoFile2");
inline const QString kCompletingAudio = QStringLiteral("Str_CompletingAudioFile");
inline const QString kCompletingAudio2 = QStringLiteral("Str_CompletingAudioFile2");
inline const QString kConvertingAudio = QStringLiteral("Str_ConvertingAudioFile");
inline const QString kConvertingAudio2 = QStringLiteral("Str_ConvertingAudioFile2");
inline const QString kCanceled = QStringLiteral("Str_DownloadCanceled");
inline const QString kCanceled2 = QStringLiteral("Str_DownloadCanceled2");
inline const QString kError = QStringLiteral("Str_DownloadError");
inline const QString kError2 = QStringLiteral("Str_DownloadError2");
inline const QString kComplete = QStringLiteral("Str_DownloadComplete");
inline const QString kComplete2 = QStringLiteral("Str_DownloadComplete2");
inline const QString kFolderMissingCaption = QStringLiteral("MessageBox_FolderNotAvailable_Caption");
inline const QString kFolderMissing = QStringLiteral("MessageBox_FolderNotAvailable");
inline const QString kFileMissingCaption = QStringLiteral("MessageBox_VideofileNotAvailable_Caption");
inline const QString kFileMissing = QStringLiteral("MessageBox_VideofileNotAvailable");
inline const QString kNoPlayerCaption = QStringLiteral("MessageBox_PlayerNoAvailable_Caption");
inline const QString kNoPlayer = QStringLiteral("MessageBox_PlayerNoAvailable");
inline const QString kUnableToPlayCaption = QStringLiteral("MessageBox_UnableToPlay_Caption");
inline const QString kUnableToPlay = QStringLiteral("MessageBox_UnableToPlay");
inline const QString kBusyCaption = QStringLiteral("MessageBox_DescargaActiva_Caption");
inline const QString kBusy = QStringLiteral("MessageBox_DescargaActiva_Text");
inline const QString kDownloadVideoAs = QStringLiteral("Str_DescargarVideoComo");
inline const QString kDownloadAudioAs = QStringLiteral("Str_DescargarAudioComo");
inline const QString kPlayVideoAs = QStringLiteral("Str_ReproducirVideoComo");
inline const QString kPlayAudioAs = QStringLiteral("Str_ReproducirAudioComo");
} // namespace DownloadTexts
