#pragma once

#include "tools/ToolsReport.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <list>

class ConsoleCapture;
class QTimer;

// Where discovery looks and what it remembers.
struct DiscoveryPlaces {
    QString toolsFolder; // the managed tools folder
    QString searchPath;  // PATH as the launchers see it
    QString cacheFile;   // the versions found before, by file
    QDate today = QDate::currentDate();
    int versionLimitMs = 10 * 1000; // the longest a tool may take to tell its version
};

// Finds the tools the launchers will run and asks each for its version, in the background on the
// owner's event loop: the extractor (the managed copy when it is usable, else yt-dlp on PATH),
// the managed deno, deno and node on PATH, and ffmpeg on PATH. A tool whose path, size and
// modification time are those remembered in the cache file is not run again; the cache is
// rewritten atomically when anything was run. OnFinished reports once per Start, never from
// inside Start; Stop ends the runs and reports nothing.
class ToolDiscovery : public QObject {
    Q_OBJECT
public:
    explicit ToolDiscovery(QObject *parent = nullptr);
    ~ToolDiscovery() override;

    std::function<void(ToolDiscovery *sender, const ToolsReport &report)> OnFinished;

    void Start(const DiscoveryPlaces &places);
    void Stop();
    bool IsRunning() const { return running_; }

private:
    struct VersionRun;
    void ask(FoundTool &tool, const QString &versionOption);
    void runEnded(VersionRun &run, const QString &firstLine);
    // Looks from the event loop whether every run has ended, unless a newer Start came meanwhile.
    void scheduleFinish();
    void finishWhenDone();

    DiscoveryPlaces places_;
    FoundTools found_;
    bool running_ = false;
    quint64 generation_ = 0;
    std::list<VersionRun> runs_;
    QStringList cacheLines_;
    bool cacheChanged_ = false;
};
