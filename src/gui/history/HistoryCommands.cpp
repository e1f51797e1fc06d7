/*
 * Runs the History Manager's backup, import and clean commands. Each command first hides the
 * drop-down, then opens its dialog without waiting and carries on in that dialog's callback. The
 * callbacks hold the object through a QPointer, so an answer that arrives after the object is
 * destroyed does nothing. The two file commands remember the folder of the last file chosen, so
 * the next dialog of the same kind starts there. Texts and messages go through the optional
 * std::function members; an unset one gives empty text or shows no message.
 */
#include "history/HistoryCommands.h"

#include "history/FrmHistorial.h"
#include "history/HistoryBackup.h"
#include "platform/DialogFilter.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "settings/LanguageKeys.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QWidget>

namespace {

QString folderOf(const QString &file)
{
    // The trailing slash marks the stored value as a folder: "/home/u/docs/h.bak" gives
    // "/home/u/docs/".
    return QFileInfo(file).absolutePath() + u'/';
}

} // namespace

HistoryCommands::HistoryCommands(const AppFolders &folders, QWidget *window)
    : QObject(window), saveDialogFolder(folders.documentsFolder), openDialogFolder(folders.documentsFolder),
      folders_(folders), window_(window)
{
}

void HistoryCommands::showMessage(const QString &message, int kind) const
{
    if (OnShowMessage)
        OnShowMessage(message, kind);
}

void HistoryCommands::MnuRespaldarHistorialClick()
{
    if (OnHideDropDown)
        OnHideDropDown();
    // Filling the drop-down repairs the file and cuts it to the limit, so the copy is the repaired file.
    const int rows = OnFillDropDown ? OnFillDropDown() : static_cast<int>(HistoryStore(folders_).read().size());
    // An empty history stops here, before any dialog opens. Without a drop-down filler, the count
    // comes from reading the store directly.
    if (rows == 0) {
        showMessage(text(Key::MessagePanel_HistorialVacio), 1);
        return;
    }
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = text(Key::FrmVellora_SaveDialog1_Title);
    request.filter = dialogFilter(text(Key::FrmVellora_SaveDialog1_Filter));
    request.folder = saveDialogFolder;
    // The proposed name is built from today's date and placed in the folder the dialog starts in.
    request.fileName = QDir(saveDialogFolder).filePath(backupFileName(QDate::currentDate()));
    request.defaultSuffix = kBackupExtension;
    // If this object is destroyed while the dialog is open, the guarded pointer is null and the
    // callback returns without touching it.
    chooseFile(window_, request, [self = QPointer(this)](const QString &target) {
        if (!self || target.isEmpty())
            return;
        // The folder is remembered even when the backup that follows fails.
        self->saveDialogFolder = folderOf(target);
        if (!backupHistory(HistoryStore(self->folders_), target))
            self->showMessage(self->text(Key::ErrorRespaldandoHistorial), 2);
    });
}

void HistoryCommands::MnuImportarHistorialClick()
{
    if (OnHideDropDown)
        OnHideDropDown();
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = text(Key::FrmVellora_OpenDialog1_Title);
    request.filter = dialogFilter(text(Key::FrmVellora_OpenDialog1_Filter));
    request.folder = openDialogFolder;
    request.defaultSuffix = kBackupExtension;
    chooseFile(window_, request, [self = QPointer(this)](const QString &source) {
        if (!self || source.isEmpty())
            return;
        self->openDialogFolder = folderOf(source);
        MessageBoxRequest question;
        question.caption = self->text(Key::MessageBox_Confirmation_Caption);
        question.text = self->text(Key::MessageBox_ImportarHistorial_Text);
        question.icon = MessageIcon::Question;
        question.buttons = MessageButtons::YesNo;
        // The confirmation is asked only after a file has been chosen. The path is captured by
        // value because the file dialog's callback has ended by the time the answer arrives.
        askMessageBox(self->window_, question, [self, source](MessageAnswer answer) {
            if (!self || answer != MessageAnswer::Yes)
                return;
            if (!importHistory(source, HistoryStore(self->folders_)))
                self->showMessage(self->text(Key::MessagePanel_ErrorImportandoHistorial), 2);
        });
    });
}

void HistoryCommands::MnuLimpiarHistorialClick()
{
    if (OnHideDropDown)
        OnHideDropDown();
    // Without Text, the dialog gets a lookup that returns empty text, so it never calls an empty
    // std::function.
    const TFrmHistorial::TextLookup lookup = Text ? Text : [](const QString &) { return QString(); };
    auto *dialog = new TFrmHistorial(folders_, CurrentVideoId ? CurrentVideoId() : QString(), lookup, window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The count is read straight after construction. An empty dialog is deleted here without being
    // shown, so WA_DeleteOnClose never comes into play.
    if (dialog->LstHistorial->count() == 0) {
        delete dialog;
        // This command's message is fixed English text, not a language text.
        showMessage(QStringLiteral("The History is empty."), 1);
        return;
    }
    // finished fires for every result, so the window's follow-up runs after both Clean and Cancel.
    // Because the connection is tied to this, it lapses if the commands object is destroyed first.
    connect(dialog, &QDialog::finished, this, [this] {
        if (OnCleanDialogClosed)
            OnCleanDialogClosed();
    });
    dialog->show();
}
