/*
 * Names every language text once, in an X-macro list that other code expands with its own row
 * macro. Two expansions, one below and one in its source, give the string constants of the Key
 * namespace and the table of names with argument counts, so a key added to the list appears in
 * both. A constant's text is the key's own identifier, so a file key, a constant and a table row
 * share one spelling. A repeated name in the list would redefine its constant and fail to compile,
 * so each key is listed once.
 */
#pragma once

#include <QList>
#include <QString>

// Every text a language file supplies, with the number of arguments the program fills into it
// (0 for plain texts). The list is the one place keys are named: the constants below and the
// table come from it, so a misspelt key does not compile.
#define VELLORA_LANGUAGE_KEYS(KEY) \
    KEY(FrmVellora_MnuArchivo_Caption, 0) \
    KEY(FrmVellora_MnuSalir_Caption, 0) \
    KEY(FrmVellora_MnuOpciones_Caption, 0) \
    KEY(FrmVellora_MnuIdioma_Caption, 0) \
    KEY(FrmVellora_MnuTraducirAMasIdiomas_Caption, 0) \
    KEY(FrmVellora_MnuDestFolder_Caption, 0) \
    KEY(FrmVellora_MnuHistorial_Caption, 0) \
    KEY(FrmVellora_MnuLimpiarHistorial_Caption, 0) \
    KEY(FrmVellora_MnuRespaldarHistorial_Caption, 0) \
    KEY(FrmVellora_MnuImportarHistorial_Caption, 0) \
    KEY(FrmVellora_MnuSiempreVisible_Caption, 0) \
    KEY(FrmVellora_MnuRecordarPosicionVentana_Caption, 0) \
    KEY(FrmVellora_MnuMinimizar_Caption, 0) \
    KEY(FrmVellora_MnuAyuda_Caption, 0) \
    KEY(FrmVellora_MnuPrereqs_Caption, 0) \
    KEY(FrmVellora_MnuPrereqs2_Caption, 0) \
    KEY(FrmVellora_MnuFirefox_Caption, 0) \
    KEY(FrmVellora_MnuCerts_Caption, 0) \
    KEY(FrmVellora_MnuW7SP1_Caption, 0) \
    KEY(FrmVellora_MnuKB2999226_Caption, 0) \
    KEY(FrmVellora_MnuKB3126587_Caption, 0) \
    KEY(FrmVellora_MnuW7DLL_Caption, 0) \
    KEY(FrmVellora_MnuKLite_Caption, 0) \
    KEY(FrmVellora_MnuChrome_Caption, 0) \
    KEY(FrmVellora_MnuReproductor_Caption, 0) \
    KEY(FrmVellora_MnuContentNotSupported_Caption, 0) \
    KEY(FrmVellora_MnuFacebookWeb_Caption, 0) \
    KEY(FrmVellora_MnuSitioOficial_Caption, 0) \
    KEY(FrmVellora_MnuCheckUpdates_Caption, 0) \
    KEY(FrmVellora_MnuAcercaDe_Caption, 1) \
    KEY(FrmVellora_PopItemMostrarAplicacion_Caption, 0) \
    KEY(FrmVellora_BtnAnalizar_Hint, 1) \
    KEY(FrmVellora_EdtEnlace_TextHint, 0) \
    KEY(FrmVellora_Label2_Caption, 0) \
    KEY(FrmVellora_Image1_Hint, 0) \
    KEY(FrmVellora_SaveDialog1_Title, 0) \
    KEY(FrmVellora_SaveDialog1_Filter, 2) \
    KEY(FrmVellora_OpenDialog1_Title, 0) \
    KEY(FrmVellora_OpenDialog1_Filter, 2) \
    KEY(BtnOcultar_Hint, 0) \
    KEY(FrmVellora_BtnHistorialShow_Hint, 0) \
    KEY(FrmVellora_BtnHistorialHide_Hint, 0) \
    KEY(FrmHistorial_Caption, 0) \
    KEY(FrmHistorial_Label1_Caption, 0) \
    KEY(BtnLimpiar_Caption, 0) \
    KEY(MessagePanel_HistorialVacio, 0) \
    KEY(ErrorRespaldandoHistorial, 0) \
    KEY(MessagePanel_ErrorImportandoHistorial, 0) \
    KEY(MessageBox_ImportarHistorial_Text, 0) \
    KEY(MessageBox_LimpiarHistorial_Text, 0) \
    KEY(MessageBox_Confirmation_Caption, 0) \
    KEY(Str_HistorialTotalUno, 1) \
    KEY(Str_HistorialTotalVarios, 1) \
    KEY(Str_HistorialResultadoUno, 1) \
    KEY(Str_HistorialResultadoVarios, 1) \
    KEY(FrmDestinationFolder_Caption, 0) \
    KEY(FrmDestinationFolder_Label1_Caption, 0) \
    KEY(BtnAceptar_Caption, 0) \
    KEY(BtnCancelar_Caption, 0) \
    KEY(MessageBox_FolderNotWritable_Caption, 0) \
    KEY(MessageBox_FolderNotWritable, 1) \
    KEY(MessagePanel_TextBoxVacio, 0) \
    KEY(MessagePanel_URLInvalida, 0) \
    KEY(MessagePanel_NoVideoResults, 0) \
    KEY(MessagePanel_ErrorGuardandoArchivo, 2) \
    KEY(MessageBox_DescargaActiva_Caption, 0) \
    KEY(MessageBox_DescargaActiva_Text, 0) \
    KEY(Str_ImgBtnYTInfo_Hint, 1) \
    KEY(Str_ErrorInfoDuracionVideo, 0) \
    KEY(Str_ErrorInfoRecuentoVideo, 0) \
    KEY(Str_ErrorInfoFechaVideo, 0) \
    KEY(Str_AnalyzingURL, 0) \
    KEY(Str_SearchingVideos, 0) \
    KEY(Str_CompletaInfoVideo, 3) \
    KEY(Str_DescargarAudioComo, 2) \
    KEY(Str_DescargarVideoComo, 2) \
    KEY(Str_ReproducirAudioComo, 2) \
    KEY(Str_ReproducirVideoComo, 2) \
    KEY(FrmDownloading_Caption, 0) \
    KEY(FrmDownloading_Label3_Caption, 0) \
    KEY(FrmDownloading_Label5_Caption, 0) \
    KEY(BtnCerrar_Caption, 0) \
    KEY(BtnOpen_Caption, 0) \
    KEY(BtnCancelar_Caption2, 0) \
    KEY(BtnOpen_Caption2, 0) \
    KEY(BtnOpen_Caption3, 0) \
    KEY(BtnPlay_Caption, 0) \
    KEY(MessageBox_FolderNotAvailable_Caption, 0) \
    KEY(MessageBox_FolderNotAvailable, 0) \
    KEY(MessageBox_PlayerNoAvailable_Caption, 0) \
    KEY(MessageBox_PlayerNoAvailable, 5) \
    KEY(MessageBox_UnableToPlay_Caption, 0) \
    KEY(MessageBox_UnableToPlay, 0) \
    KEY(MessageBox_VideofileNotAvailable_Caption, 0) \
    KEY(MessageBox_VideofileNotAvailable, 0) \
    KEY(Str_DescargandoInicializando, 0) \
    KEY(Str_DescargandoInicializandoInfo, 0) \
    KEY(Str_Descargando, 1) \
    KEY(Str_DescargandoParteVideoPasoPal, 1) \
    KEY(Str_DescargandoParteAudioPasoCaption, 0) \
    KEY(Str_DescargandoParteAudioPasoPal1, 1) \
    KEY(Str_DescargandoParteAudioPasoPal2, 1) \
    KEY(Str_DescargandoPorcentajeYTamanoTotal, 2) \
    KEY(Str_Completing, 0) \
    KEY(Str_CancelingDownloadCaption, 0) \
    KEY(Str_CancelingDownload, 0) \
    KEY(Str_CompletingVideoFile, 0) \
    KEY(Str_CompletingVideoFile2, 0) \
    KEY(Str_CompletingAudioFile, 0) \
    KEY(Str_CompletingAudioFile2, 0) \
    KEY(Str_ConvertingAudioFile, 0) \
    KEY(Str_ConvertingAudioFile2, 0) \
    KEY(Str_DownloadCanceled, 0) \
    KEY(Str_DownloadCanceled2, 0) \
    KEY(Str_DownloadError, 0) \
    KEY(Str_DownloadError2, 0) \
    KEY(Str_DownloadComplete, 0) \
    KEY(Str_DownloadComplete2, 0) \
    KEY(FrmActualizador_Caption, 1) \
    KEY(FrmActualizador_BtnDescargar_Caption, 0) \
    KEY(FrmActualizador_LblEstado_Caption1, 0) \
    KEY(FrmActualizador_LblEstado_Caption2, 3) \
    KEY(FrmActualizador_LblEstado_Caption3, 2) \
    KEY(FrmActualizador_LblEstado_Caption4, 0) \
    KEY(MessageBox_Information_Caption, 0) \
    KEY(MessageBox_ContentNotSupported_Text, 4) \
    KEY(FrmAbout_Caption, 1) \
    KEY(FrmAbout_Label2_Caption, 1) \
    KEY(FrmAbout_Label5_Caption, 0) \
    KEY(FrmAbout_BtnCreditos_Caption, 0) \
    KEY(Str_FailureCause_Offline, 0) \
    KEY(Str_FailureCause_Forbidden, 0) \
    KEY(Str_FailureCause_NotFound, 0) \
    KEY(Str_FailureCause_RateLimited, 0) \
    KEY(Str_FailureCause_BotCheck, 0) \
    KEY(Str_FailureCause_AgeRestricted, 0) \
    KEY(Str_FailureCause_Private, 0) \
    KEY(Str_FailureCause_Unavailable, 0) \
    KEY(Str_FailureCause_FormatGone, 0) \
    KEY(Str_FailureCause_ExtractorOutdated, 0) \
    KEY(Str_FailureCause_JsRuntimeMissing, 0) \
    KEY(Str_FailureCause_DiskFull, 0) \
    KEY(Str_FailureCause_PermissionDenied, 0) \
    KEY(Str_FailureCause_ConverterFailed, 0) \
    KEY(Str_FailureCause_Unknown, 1) \
    KEY(Str_FailureFix_Offline, 0) \
    KEY(Str_FailureFix_Forbidden, 0) \
    KEY(Str_FailureFix_NotFound, 0) \
    KEY(Str_FailureFix_RateLimited, 0) \
    KEY(Str_FailureFix_BotCheck, 0) \
    KEY(Str_FailureFix_AgeRestricted, 0) \
    KEY(Str_FailureFix_Private, 0) \
    KEY(Str_FailureFix_Unavailable, 0) \
    KEY(Str_FailureFix_FormatGone, 0) \
    KEY(Str_FailureFix_ExtractorOutdated, 1) \
    KEY(Str_FailureFix_JsRuntimeMissing, 1) \
    KEY(Str_FailureFix_JsRuntimeUnused, 2) \
    KEY(Str_FailureFix_DiskFull, 0) \
    KEY(Str_FailureFix_PermissionDenied, 0) \
    KEY(Str_FailureFix_ConverterFailed, 0) \
    KEY(Str_FailureFix_Unknown, 1) \
    KEY(Str_FailureVersionUnknown, 0) \
    /* The extractor and its tools */ \
    KEY(Str_FailureCause_UnknownOption, 0) \
    KEY(Str_FailureFix_UnknownOption, 0) \
    KEY(FrmVellora_MnuTools_Caption, 0) \
    KEY(FrmTools_Caption, 0) \
    KEY(FrmTools_ColTool, 0) \
    KEY(FrmTools_ColVersion, 0) \
    KEY(FrmTools_ColAge, 0) \
    KEY(FrmTools_ColSource, 0) \
    KEY(FrmTools_ColState, 0) \
    KEY(FrmTools_ToolExtractor, 0) \
    KEY(FrmTools_ToolRuntime, 0) \
    KEY(FrmTools_ToolConverter, 0) \
    KEY(FrmTools_SourceManaged, 0) \
    KEY(FrmTools_AgeDays, 1) \
    KEY(FrmTools_StateOk, 0) \
    KEY(FrmTools_StateOutdated, 0) \
    KEY(FrmTools_StateTooOld, 0) \
    KEY(FrmTools_StateMissing, 0) \
    KEY(FrmTools_Checking, 0) \
    KEY(FrmTools_BtnUpdate_Caption, 0) \
    KEY(FrmTools_BtnRevert_Caption, 0) \
    KEY(FrmTools_BtnInstallRuntime_Caption, 0) \
    KEY(FrmTools_ChkAutoUpdate_Caption, 0) \
    KEY(FrmTools_Step, 1) \
    KEY(FrmTools_Failed, 2) \
    KEY(FrmTools_Done, 0) \
    KEY(FrmTools_UpToDate, 0) \
    KEY(FrmTools_Unavailable, 0) \
    KEY(FrmTools_RuntimeNotNeeded, 0) \
    KEY(MessagePanel_ExtractorOutdated, 1) \
    KEY(MessagePanel_ExtractorMissing, 0) \
    KEY(MessagePanel_RuntimeMissing, 0) \
    KEY(FrmAbout_ToolsInUse, 0) \
    /* The message strip */ \
    KEY(MessagePanel_Details, 0) \
    /* The step of a download that failed */ \
    KEY(Str_FailureCause_ExtractorKilled, 1) \
    KEY(Str_FailureCause_ExtractorKilledMemory, 1) \
    KEY(Str_FailureCause_ConverterKilled, 1) \
    KEY(Str_FailureCause_ConverterKilledMemory, 1) \
    KEY(Str_FailureCause_ConverterFailedWhy, 1) \
    KEY(Str_FailureCause_ConverterStalled, 1) \
    KEY(Str_FailureCause_PlacementFailed, 1) \
    KEY(Str_FailureCause_ExtractorStatus, 1) \
    KEY(Str_FailureFix_Killed, 0) \
    KEY(Str_FailureFix_ConverterStalled, 0) \
    KEY(Str_FailureFix_PlacementFailed, 0)

// One row of the key table: a key's name and the number of arguments the program fills into its
// text.
struct LanguageKey {
    // The key's identifier as text, the same string its Key:: constant holds.
    QString name;
    // 0 for plain texts; MessageBox_PlayerNoAvailable holds 5, the largest count in the list, and
    // FrmAbout_Caption holds 1.
    int arguments = 0;
};

// Returns the same static table on each call, built on first use, so the reference stays valid for
// the rest of the program.
const QList<LanguageKey> &languageKeys();

// Key::Str_AnalyzingURL and so on.
namespace Key {
// The # operator turns the identifier into its text, so Key::BtnAceptar_Caption holds
// "BtnAceptar_Caption"; the argument count is not used in this expansion. Inline variables give
// each constant a single definition across every source that includes this header.
#define VELLORA_DECLARE_LANGUAGE_KEY(name, arguments) inline const QString name = QStringLiteral(#name);
// Expands to one constant per key, in the order of the list.
VELLORA_LANGUAGE_KEYS(VELLORA_DECLARE_LANGUAGE_KEY)
#undef VELLORA_DECLARE_LANGUAGE_KEY
} // namespace Key
