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

// Keys of the history commands (backup, import, clean) and of the clean dialog.
namespace HistoryTextKeys {
inline const QString kSaveDialogTitle = QStringLiteral("FrmVellora_SaveDialog1_Title");
inline const QString kSaveDialogFilter = QStringLiteral("FrmVellora_SaveDialog1_Filter");
inline const QString kOpenDialogTitle = QStringLiteral("FrmVellora_OpenDialog1_Title");
inline const QString kOpenDialogFilter = QStringLiteral("FrmVellora_OpenDialog1_Filter");
inline const QString kHistoryEmpty = QStringLiteral("MessagePanel_HistorialVacio");
inline const QString kBackupFailed = QStringLiteral("ErrorRespaldandoHistorial");
inline const QString kImportFailed = QStringLiteral("MessagePanel_ErrorImportandoHistorial");
inline const QString kImportQuestion = QStringLiteral("MessageBox_ImportarHistorial_Text");
inline const QString kCleanQuestion = QStringLiteral("MessageBox_LimpiarHistorial_Text");
inline const QString kConfirmationCaption = QStringLiteral("MessageBox_Confirmation_Caption");
inline const QString kCleanCaption = QStringLiteral("FrmHistorial_Caption");
inline const QString kCleanLabel = QStringLiteral("FrmHistorial_Label1_Caption");
inline const QString kCleanButton = QStringLiteral("BtnLimpiar_Caption");
inline const QString kCancelButton = QStringLiteral("BtnCancelar_Caption");
inline const QString kShowHint = QStringLiteral("FrmVellora_BtnHistorialShow_Hint");
inline const QString kHideHint = QStringLiteral("FrmVellora_BtnHistorialHide_Hint");
} // namespace HistoryTextKeys
