#pragma once

#include "platform/AppFolders.h"
#include "tools/FrmTools.h"
#include "tools/ToolActions.h"
#include "tools/ToolDiscovery.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

// What the main window knows of its tools. Discovery starts only once the window has been painted
// for the first time, so it never delays the first picture; its report goes to OnReport (the
// command lines adapt to the extractor) and, the first time something needs the user, to OnWarn,
// once per run. With "Keep the extractor up to date" on, the first report is followed by an update
// of the extractor, at most once a day and never while a job runs. The tools window is opened
// from here and shown every report.
class ToolsHealth : public QObject {
    Q_OBJECT
public:
    ToolsHealth(QWidget *window, const DiscoveryPlaces &places, const AppFolders &folders,
                std::unique_ptr<ToolActions> actions);
    ~ToolsHealth() override;

    // Discovery begins after the window's first paint.
    void startAfterFirstPaint();
    // Finds the tools again (after an update, a revert or an install).
    void rediscover();
    // Takes a report as discovery would give it; tests use it instead of running tools.
    void setReport(const ToolsReport &report);
    const std::optional<ToolsReport> &report() const { return report_; }

    TFrmTools *openToolsWindow(const ToolsTextLookup &text);
    TFrmTools *toolsWindow() const { return window_; }

    std::function<void(const ToolsReport &report)> OnReport;
    std::function<void(const ToolsReport &report)> OnWarn;
    // Whether a download job runs now; no automatic update starts then.
    std::function<bool()> JobRunning;
    // The moment it is, for the once-a-day rule; tests set their own.
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTimeUtc(); };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateAutomatically();
    // The flows report here while no tools window listens.
    void listenToActions();

    QWidget *mainWindow_;
    DiscoveryPlaces places_;
    AppFolders folders_;
    std::unique_ptr<ToolActions> actions_;
    ToolDiscovery discovery_;
    std::optional<ToolsReport> report_;
    QPointer<TFrmTools> window_;
    bool waitingForPaint_ = false;
    bool warned_ = false;
    bool automaticChecked_ = false;
};
