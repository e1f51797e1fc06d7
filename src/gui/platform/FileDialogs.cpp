/*
 * Shows file dialogs without waiting. An installed handler answers instead when one is set, and
 * the offscreen platform answers with an empty path. The handler is a single process-wide
 * function; with a handler set, or on the offscreen platform, `then` runs before chooseFile
 * returns.
 */
#include "platform/FileDialogs.h"

#include <QFileDialog>
#include <QGuiApplication>

namespace {

FileDialogHandler &installedHandler()
{
    static FileDialogHandler handler;
    return handler;
}

} // namespace

void setFileDialogHandler(FileDialogHandler handler)
{
    installedHandler() = std::move(handler);
}

void chooseFile(QWidget *parent, const FileDialogRequest &request, std::function<void(const QString &)> then)
{
    if (installedHandler()) {
        then(installedHandler()(request));
        return;
    }
    // No one can answer a dialog on the offscreen platform, so it is treated as cancelled straight
    // away.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        then(QString());
        return;
    }
    auto *dialog = new QFileDialog(parent, request.title, request.folder, request.filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const bool save = request.kind == FileDialogRequest::Kind::Save;
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    // The dialog is the connection's context, and the chosen files are read inside finished,
    // before the dialog deletes itself.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, then = std::move(then)](int result) {
        const QStringList chosen = dialog->selectedFiles();
        then(result == QDialog::Accepted && !chosen.isEmpty() ? chosen.first() : QString());
    });
    dialog->open();
}
