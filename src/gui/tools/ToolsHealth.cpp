/*
 * Keeps the main window's view of its tools. It waits for the first paint through an event filter,
 * then runs discovery. Each report is stored and passed to OnReport and to the open tools window.
 * The report also goes to OnWarn once, and it triggers the one-time decision about an automatic
 * extractor update. The actions' callbacks belong to this object except while a tools window
 * exists. When that window is destroyed, listenToActions takes the callbacks back.
 */
#include "tools/ToolsHealth.h"

#include "tools/FrmTools.h"
#include "tools/ToolSettings.h"

#include <QEvent>
#include <QWidget>

ToolsHealth::ToolsHealth(QWidget *window, const DiscoveryPlaces &places, const AppFolders &folders,
                         std::unique_ptr<ToolActions> actions)
    : QObject(window), mainWindow_(window), places_(places), folders_(folders), actions_(std::move(actions))
{
    discovery_.OnFinished = [this](ToolDiscovery *, const ToolsReport &report) { setReport(report); };
    listenToActions();
}

void ToolsHealth::listenToActions()
{
    if (!actions_)
        return;
    // Without a window, progress goes nowhere, and only a successful change leads to rediscovery.
    actions_->OnProgress = nullptr;
    actions_->OnFinished = [this](const ToolActionOutcome &outcome) {
        if (outcome.ok && outcome.changed)
            rediscover();
    };
}

ToolsHealth::~ToolsHealth()
{
    // The window is deleted while actions_ still exists, and discovery is stopped so no later
    // report arrives.
    delete window_;
    discovery_.Stop();
}

void ToolsHealth::startAfterFirstPaint()
{
    // Repeated calls install the filter only once.
    if (waitingForPaint_)
        return;
    waitingForPaint_ = true;
    mainWindow_->installEventFilter(this);
}

bool ToolsHealth::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mainWindow_ && event->type() == QEvent::Paint && waitingForPaint_) {
        waitingForPaint_ = false;
        mainWindow_->removeEventFilter(this);
        // Queued: discovery begins once this paint pass is over.
        QMetaObject::invokeMethod(this, [this] { rediscover(); }, Qt::QueuedConnection);
    }
    // Returns false so the paint itself goes ahead normally.
    return false;
}

void ToolsHealth::rediscover()
{
    // Refreshed on every run, so each discovery gets the current date.
    places_.today = Now().date();
    discovery_.Start(places_);
}

void ToolsHealth::setReport(const ToolsReport &report)
{
    report_ = report;
    if (OnReport)
        OnReport(report);
    if (window_)
        window_->showReport(report);
    const bool needsUser = report.extractorNeedsAttention() || report.runtimeNeedsAttention();
    // warned_ limits the warning to the first report that needs the user.
    if (needsUser && !warned_ && OnWarn) {
        warned_ = true;
        OnWarn(report);
    }
    updateAutomatically();
}

void ToolsHealth::updateAutomatically()
{
    if (automaticChecked_ || !actions_ || !actions_->offers(ToolAction::UpdateExtractor))
        return;
    // Set before the remaining tests, so a check skipped here is not retried on later reports.
    // Those reasons include the setting being off, a job running or the check not being due.
    automaticChecked_ = true;
    const ToolSettings settings(folders_);
    if (!settings.keepExtractorUpdated() || (JobRunning && JobRunning()) || actions_->running()
        || !automaticCheckDue(settings.lastAutomaticCheck(), Now()))
        return;
    // Recorded before the start, whatever the update's outcome.
    settings.setLastAutomaticCheck(Now());
    // A failed automatic update changes nothing: the flow leaves the current extractor in place.
    actions_->start(ToolAction::UpdateExtractor, report_ ? report_->extractor.version : QString());
}

TFrmTools *ToolsHealth::openToolsWindow(const ToolsTextLookup &text)
{
    // Only one tools window exists, and a second request brings it to the front.
    if (window_) {
        window_->raise();
        window_->activateWindow();
        return window_;
    }
    const ToolSettings settings(folders_);
    // The new window takes over the actions' callbacks. A null actions_ gives a window with
    // disabled buttons.
    window_ = new TFrmTools(text, actions_.get(), settings.keepExtractorUpdated(), mainWindow_);
    window_->setAttribute(Qt::WA_DeleteOnClose);
    window_->OnKeepUpdatedChanged = [folders = folders_](bool keep) { ToolSettings(folders).setKeepExtractorUpdated(keep); };
    window_->OnToolsChanged = [this] { rediscover(); };
    // WA_DeleteOnClose destroys the window on close. The QPointer then becomes null, and the
    // callbacks return here.
    connect(window_, &QObject::destroyed, this, [this] { listenToActions(); });
    // report_ may still be empty, in which case the window shows its checking state.
    window_->showReport(report_);
    window_->open();
    return window_;
}
