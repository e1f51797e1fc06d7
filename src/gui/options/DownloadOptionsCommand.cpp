/*
 * Opens the download options window on the stored options and stores its choice. At most one
 * window is open at a time: a function-local QPointer tracks it and turns null when the window
 * deletes itself on closing. The options are read from the config file when the window opens and
 * written only when it confirms.
 */
#include "options/DownloadOptionsCommand.h"

#include "options/DownloadOptionsStore.h"
#include "options/FrmDownloadOptions.h"

#include <QDir>
#include <QPointer>

namespace {

QPointer<TFrmDownloadOptions> &openWindow()
{
    static QPointer<TFrmDownloadOptions> window;
    return window;
}

} // namespace

DownloadOptions currentDownloadOptions(const AppFolders &folders)
{
    // The home folder is where the stored sign-in is checked against detected browsers.
    return DownloadOptionsStore(ConfigFile(folders), QDir::homePath()).load();
}

TFrmDownloadOptions *runDownloadOptionsCommand(const DownloadOptionsCommandHost &host)
{
    if (TFrmDownloadOptions *open = openWindow()) {
        open->raise();
        open->activateWindow();
        return open;
    }
    const DownloadOptionsStore store(ConfigFile(host.folders), host.homeFolder);
    auto *window = new TFrmDownloadOptions(host.texts, detectBrowserProfiles(host.homeFolder), store.load(),
                                           host.mainWindow);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The store is captured by value, so the callback can still save after this call has returned.
    window->OnConfirmed = [store, writeFailed = host.writeFailed](const DownloadOptions &options) {
        const WriteResult written = store.save(options);
        if (!written && writeFailed)
            writeFailed(written);
    };
    if (host.closed)
        QObject::connect(window, &QDialog::finished, window, [closed = host.closed] { closed(); });
    openWindow() = window;
    window->open();
    return window;
}
