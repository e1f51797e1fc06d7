#pragma once

#include <QList>
#include <QString>

// Every text a language file supplies, with the number of arguments the program fills into
// it (0 for plain texts).
struct LanguageKey {
    QString name;
    int arguments = 0;
};

const QList<LanguageKey> &languageKeys();

// The download folder dialog, the update check and the About box.
namespace DialogKeys {
inline const QString DestinationFolderCaption = QStringLiteral("FrmDestinationFolder_Caption");
inline const QString DestinationFolderLabel1 = QStringLiteral("FrmDestinationFolder_Label1_Caption");
inline const QString FolderNotWritableCaption = QStringLiteral("MessageBox_FolderNotWritable_Caption");
inline const QString FolderNotWritable = QStringLiteral("MessageBox_FolderNotWritable"); // the folder
inline const QString OkCaption = QStringLiteral("BtnAceptar_Caption");
inline const QString CancelCaption = QStringLiteral("BtnCancelar_Caption");
inline const QString CloseCaption = QStringLiteral("BtnCerrar_Caption");
inline const QString UpdaterCaption = QStringLiteral("FrmActualizador_Caption"); // the product name
inline const QString UpdaterDownload = QStringLiteral("FrmActualizador_BtnDescargar_Caption");
inline const QString UpdaterChecking = QStringLiteral("FrmActualizador_LblEstado_Caption1");
inline const QString UpdaterAvailable = QStringLiteral("FrmActualizador_LblEstado_Caption2"); // product, year, version
inline const QString UpdaterUpToDate = QStringLiteral("FrmActualizador_LblEstado_Caption3");  // product, year
inline const QString UpdaterFailed = QStringLiteral("FrmActualizador_LblEstado_Caption4");
inline const QString AboutCaption = QStringLiteral("FrmAbout_Caption");             // the product name
inline const QString AboutVersion = QStringLiteral("FrmAbout_Label2_Caption");      // the version
inline const QString AboutCreditsHeading = QStringLiteral("FrmAbout_Label5_Caption");
inline const QString AboutShowCredits = QStringLiteral("FrmAbout_BtnCreditos_Caption");
inline const QString FanPageCaption = QStringLiteral("FrmVellora_MnuFacebookWeb_Caption");
inline const QString WebSiteCaption = QStringLiteral("FrmVellora_MnuSitioOficial_Caption");
inline const QString MediaPlayerCaption = QStringLiteral("FrmVellora_MnuReproductor_Caption");
}
