/*
 * Creates the queue controller for the main window and connects it to the variant list, the File
 * menu and playlist links. The controller and each playlist window read options, the download
 * folder and texts through lambdas at use time, so later changes apply to later items.
 * offerUnfinished is deferred to the event loop, so it runs after this setup has returned.
 */
#include "app/MainWindowQueue.h"

#include "app/FrmVellora.h"
#include "app/StartupChecks.h"
#include "app/ToolGuard.h"
#include "download/FrmDownloading.h"
#include "formats/VariantListActions.h"
#include "history/HistoryStore.h"
#include "options/DownloadOptionsCommand.h"
#include "platform/SystemInfo.h"
#include "playlist/FrmPlaylist.h"
#include "queue/QueueController.h"
#include "tools/ToolsHealth.h"

#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace {

// What the tools found so far asks of the extractor's command lines; the defaults before then.
ExtractorOptions extractorOptionsOf(TFrmVellora &window)
{
    // Options from the last tools report, or defaults while there is none.
    const std::optional<ToolsReport> &tools = window.toolsHealth().report();
    return tools ? tools->extractorOptions() : ExtractorOptions();
}

} // namespace

QueueController *attachQueue(TFrmVellora *window, VariantListActions *variantActions)
{
    const QPointer<TFrmVellora> main(window);
    const AppEnvironment &environment = window->environment();
    QueueHost host;
    host.mainWindow = window;
    host.statusParent = window->ui().whiteArea;
    // Tool paths join the application folder and the file names directly, with no separator added.
    // The ExtractorOptions here are defaults; current ones come from CurrentExtractorOptions.
    host.places = {environment.folders, environment.sites, environment.folders.applicationFolder + kExtractorFileName,
                   environment.folders.applicationFolder + kConverterFileName, userLanguageCode(userLocaleName()),
                   ExtractorOptions()};
    host.text = [main](const QString &key) { return main ? main->text(key) : QString(); };
    host.downloadFolder = [main] { return main ? main->downloadFolder : QString(); };
    host.addToHistory = [folders = environment.folders](const QString &videoId, const QString &title) {
        HistoryStore(folders).AgregarEnHistorial(videoId, title);
    };
    // Asks the download window whether its job is running at the moment of the call.
    host.otherJobRunning = [] { return TFrmDownloading::jobValues().running; };
    auto *controller = new QueueController(host, window);
    controller->queue().CurrentOptions = [folders = environment.folders] { return currentDownloadOptions(folders); };
    controller->queue().CurrentExtractorOptions = [main] { return main ? extractorOptionsOf(*main) : ExtractorOptions(); };
    // Adds the queue's item to the File menu, with the Exit item passed as a reference.
    controller->addMenuItem(window->ui().MnuArchivo, window->ui().MnuSalir);

    // The variant rows' queue action adds rows here and checks whether the queue is busy.
    variantActions->OnAddToQueue = [controller](const FormatEntry &row) { controller->addRow(row); };
    variantActions->QueueBusy = [controller] { return controller->queue().busy(); };
    // Each playlist link opens a new playlist window owned by the main window, and does nothing
    // once the window is gone.
    window->OpenPlaylist = [main, controller](const QString &playlistId) {
        if (!main)
            return;
        auto *playlist = new FrmPlaylist(main->environment().sites, [main](const QString &key) {
            return main ? main->text(key) : QString();
        }, main);
        playlist->DownloadFolder = [main] { return main ? main->downloadFolder : QString(); };
        playlist->OnDownload = [controller](const QList<QueueItem> &items) { controller->addItems(items); };
        playlist->setDownloadOptions(currentDownloadOptions(main->environment().folders));
        playlist->setExtractorOptions(extractorOptionsOf(*main));
        playlist->show();
        // Started after show, with the extractor path, or the application exits if none is found.
        playlist->start(extractorPathOrExit(main, main->environment().folders), playlistId);
    };
    // A zero-delay single shot runs after control returns to the event loop.
    QTimer::singleShot(0, controller, &QueueController::offerUnfinished);
    return controller;
}
