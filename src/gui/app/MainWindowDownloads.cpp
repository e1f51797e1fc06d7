/*
 * Builds the hook sets that let the download window and the variant list act on the main window.
 * Each hook holds a QPointer to the window, checked at call time, so hooks that outlive the window
 * mostly do nothing. Folders, sites and extractor options are copied in when the host is built.
 * The text, history, tool and option hooks are looked up or rebuilt at each call.
 * attachVariantListActions gives the list a fresh download host for each download, with
 * markDownloaded added so that the finished row can be marked.
 */
#include "app/MainWindowDownloads.h"

#include "app/FrmVellora.h"
#include "widgets/Pictures.h"
#include "app/ToolGuard.h"
#include "formats/VariantListActions.h"
#include "history/HistoryDropDown.h"
#include "history/HistoryStore.h"
#include "options/DownloadOptionsCommand.h"
#include "tools/ToolsHealth.h"
#include "queue/QueueController.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QTreeWidget>

DownloadWindowHost downloadHostFor(TFrmVellora *window)
{
    // Becomes null if the window is destroyed, which the hooks test before touching it.
    const QPointer<TFrmVellora> main(window);
    DownloadWindowHost host;
    host.mainWindow = window;
    host.folders = window->environment().folders;
    host.sites = window->environment().sites;
    // Extractor options come from the tools report once one exists; before that, the host keeps
    // their defaults.
    if (const std::optional<ToolsReport> &tools = window->toolsHealth().report())
        host.extractorOptions = tools->extractorOptions();
    host.text = [main](const QString &key) { return main ? main->text(key) : QString(); };
    host.hidePopups = [main] {
        if (!main)
            return;
        main->historyDropDown().hide();
        main->OcultarPnlMsgs();
    };
    host.setMenusEnabled = [main](bool enabled) {
        if (!main)
            return;
        main->ui().MnuHistorial->menuAction()->setEnabled(enabled);
        main->ui().MnuIdioma->menuAction()->setEnabled(enabled);
    };
    host.setFolderChoiceEnabled = [main](bool enabled) {
        if (main)
            main->ui().MnuDestFolder->setEnabled(enabled);
    };
    host.setGauge = [main](int position) {
        if (main && main->ui().downloadProgressLine->isVisible())
            main->ui().downloadProgressLine->setValue(position);
    };
    // Captures the folders by value and opens a new HistoryStore at each call.
    host.addToHistory = [folders = host.folders](const QString &videoId, const QString &title) {
        HistoryStore(folders).AgregarEnHistorial(videoId, title);
    };
    host.converterMissing = [main, folders = host.folders] { converterPathOrExit(main, folders); };
    host.downloadOptions = [folders = host.folders] { return currentDownloadOptions(folders); };
    // Finds the queue controller among the window's children at call time; without one, nothing
    // happens.
    host.jobEnded = [main] {
        if (QueueController *queue = main ? main->findChild<QueueController *>() : nullptr)
            queue->otherJobEnded();
    };
    return host;
}

VariantListActions *attachVariantListActions(TFrmVellora *window)
{
    const QPointer<TFrmVellora> main(window);
    VariantListActions::Hooks hooks;
    hooks.text = [main](const QString &key) { return main ? main->text(key) : QString(); };
    hooks.icon = [](FormatEntry::Icon icon) {
        // Play maps to the triangle and MusicalNote to the note; any other icon gets the film
        // reel.
        return icon == FormatEntry::Play ? Pictures::playTriangle()
            : icon == FormatEntry::MusicalNote ? Pictures::musicalNote()
                                               : Pictures::filmReel();
    };
    hooks.hidePopups = [main] {
        main->historyDropDown().hide();
        main->OcultarPnlMsgs();
    };
    hooks.downloadFolder = [main] { return main->downloadFolder; };
    hooks.currentVideoId = [main] { return main ? main->currentVideoId : QString(); };
    hooks.ensureExtractorOrExit = [main] { extractorPathOrExit(main, main->environment().folders); };
    // Created with empty hooks first so that the downloadHost hook can capture the new object;
    // setHooks then installs the real ones.
    auto *actions = new VariantListActions(window->ui().LstFormatos, window->ui().EdtEnlace, &window->variantRows, {}, window);
    hooks.downloadHost = [main, actions] {
        // A fresh host per download picks up the current tools report and folders.
        DownloadWindowHost host = downloadHostFor(main);
        host.markDownloaded = [actions](const FormatEntry &row, const QString &path) { actions->markDownloaded(row, path); };
        return host;
    };
    actions->setHooks(std::move(hooks));
    return actions;
}

void startDirectDownload(TFrmVellora *window, const DirectDownloadJob &job)
{
    DownloadStart start;
    start.fileName = job.fileName;
    start.folder = job.downloadFolder;
    start.sourceTag = job.sourceTag;
    start.title = job.title;
    start.videoId = job.videoId;
    start.videoSource = job.mediaUrl;
    // The job's source address is the video source, and no variant row is involved.
    TFrmDownloading::startDownloadJob(start, downloadHostFor(window));
}
