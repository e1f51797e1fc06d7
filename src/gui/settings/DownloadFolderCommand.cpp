/*
 * Keeps the folder dialog to one open at a time through a function-local QPointer, which clears
 * itself when the dialog deletes itself. A new run settles the stored folder and hands it to the
 * host. It then ties the dialog's OK to the menu item's enabled state and to whether a download is
 * being assembled. Confirming passes the chosen folder to the host and retargets a running
 * download.
 */
#include "settings/DownloadFolderCommand.h"

#include "download/FrmDownloading.h"
#include "settings/ConfigFile.h"
#include "settings/FrmDestinationFolder.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>

namespace {

QPointer<TFrmDestinationFolder> &openDialog()
{
    static QPointer<TFrmDestinationFolder> dialog;
    return dialog;
}

void retargetRunningDownload(const QString &folder)
{
    const DownloadJobValues &values = TFrmDownloading::jobValues();
    TFrmDownloading *window = TFrmDownloading::instance();
    // Only an open download window with a running job is retargeted.
    if (window && values.windowOpen && values.running)
        window->retarget(folder);
}

} // namespace

TFrmDestinationFolder *runDownloadFolderCommand(const DownloadFolderCommandHost &host)
{
    // A second call brings the open dialog forward instead of opening another one.
    if (TFrmDestinationFolder *open = openDialog()) {
        open->raise();
        open->activateWindow();
        return open;
    }
    const ConfigFile config(host.folders);
    const QString folder = settleDownloadFolder(host.folders, config);
    // The settled folder becomes the main window's folder even if the dialog is later cancelled.
    if (host.setDownloadFolder)
        host.setDownloadFolder(folder);

    auto *dialog = new TFrmDestinationFolder(host.texts, folder, config, host.mainWindow);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const TFrmDownloading *download = TFrmDownloading::instance();
    const bool assembling = download && download->assembling();
    // OK starts disabled while a download is assembling or the menu item is disabled; after that
    // it follows only the menu item.
    dialog->BtnAceptar->setEnabled(!assembling && (!host.menuItem || host.menuItem->isEnabled()));
    if (QAction *item = host.menuItem) {
        QObject::connect(item, &QAction::changed, dialog,
                         [dialog, item] { dialog->BtnAceptar->setEnabled(item->isEnabled()); });
    }
    // The host's callback is copied into the lambda, because host may be gone by the time the user
    // confirms.
    dialog->OnConfirmed = [setDownloadFolder = host.setDownloadFolder](const QString &chosen) {
        if (setDownloadFolder)
            setDownloadFolder(chosen);
        retargetRunningDownload(chosen);
    };
    if (host.closed)
        QObject::connect(dialog, &QDialog::finished, dialog, [closed = host.closed] { closed(); });
    openDialog() = dialog;
    dialog->open();
    return dialog;
}
