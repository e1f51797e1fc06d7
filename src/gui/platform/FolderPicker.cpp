/*
 * Lets the user pick a folder without waiting. `reply` gets the chosen path, or an empty text when
 * the dialog is cancelled. An installed process-wide handler takes the request instead.
 */
#include "platform/FolderPicker.h"

#include <QFileDialog>

namespace {

FolderPickerHandler &installedHandler()
{
    static FolderPickerHandler handler;
    return handler;
}

} // namespace

void setFolderPickerHandler(FolderPickerHandler handler)
{
    installedHandler() = std::move(handler);
}

void pickFolder(QWidget *parent, const QString &startFolder, FolderPicked reply)
{
    if (installedHandler()) {
        // The handler receives reply itself, so it decides when to answer.
        installedHandler()(startFolder, reply);
        return;
    }
    auto *picker = new QFileDialog(parent, QString(), startFolder);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setFileMode(QFileDialog::Directory);
    picker->setOption(QFileDialog::ShowDirsOnly);
    // The chosen folder is read inside finished, before the picker deletes itself.
    QObject::connect(picker, &QFileDialog::finished, picker, [picker, reply = std::move(reply)](int result) {
        const QStringList chosen = picker->selectedFiles();
        reply(result == QDialog::Accepted && !chosen.isEmpty() ? chosen.first() : QString());
    });
    picker->open();
}
