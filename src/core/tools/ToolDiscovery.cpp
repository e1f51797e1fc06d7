/*
 * Discovers the tools in the background. Start resolves each tool's path from the tools folder or
 * the search path. ask then either takes the version line from the cache, keyed by a file stamp,
 * or starts a capture bounded by a single-shot timer. Each capture or timer ends its run through
 * runEnded, which records the line and refreshes the cache. Each run's end, and Start itself,
 * queues finishWhenDone, which reports only once every run in runs_ has ended. A generation
 * counter, bumped by Stop and by the finish, voids finish calls queued before them.
 */
#include "tools/ToolDiscovery.h"

#include "platform/AtomicFile.h"
#include "process/ConsoleCapture.h"
#include "process/ConsoleRuns.h"
#include "process/ToolCommands.h"
#include "tools/ToolsFolder.h"

#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

#include <sys/stat.h>

namespace {

// Passed to readWholeFile as the cache's limit. When that read fails, cacheLines_ stays empty and
// every found tool is run.
constexpr qint64 kCacheFileLimit = 64 * 1024;

// A file's identity for the cache: its path, size, modification time and inode; empty when it cannot be
// told (the file is gone) or the path cannot stand in a line of the cache.
QString fileStamp(const QString &path)
{
    struct stat info {};
    // Tabs and newlines separate the cache's fields and lines, so a path holding one gets no stamp
    // and is never cached.
    if (path.contains(u'\t') || path.contains(u'\n') || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // Nanoseconds since the epoch: tv_sec 2 and tv_nsec 5 give 2000000005. The stamp's trailing
    // tab keeps an inode of 12 from matching a line for inode 123.
    const qint64 modified = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    // The inode tells a file renamed into place from the one it replaced, whatever their times.
    return path + u'\t' + QString::number(qint64(info.st_size)) + u'\t' + QString::number(modified) + u'\t'
        + QString::number(quint64(info.st_ino)) + u'\t';
}

QString onSearchPath(const QString &program, const QStringList &folders)
{
    // QStandardPaths searches the process's own PATH when given no folders, so an empty searchPath
    // must find nothing instead.
    return folders.isEmpty() ? QString() : QStandardPaths::findExecutable(program, folders);
}

} // namespace

// tool points into found_, an empty stamp marks a result that cannot be cached, and ended makes
// later reports for the run do nothing.
struct ToolDiscovery::VersionRun {
    FoundTool *tool = nullptr;
    QString stamp;
    std::unique_ptr<ConsoleCapture> capture;
    std::unique_ptr<QTimer> limit;
    bool ended = false;
};

ToolDiscovery::ToolDiscovery(QObject *parent) : QObject(parent) {}

ToolDiscovery::~ToolDiscovery()
{
    Stop();
}

void ToolDiscovery::Start(const DiscoveryPlaces &places)
{
    // Stopping first ends any earlier runs, so they report nothing into this Start.
    Stop();
    running_ = true;
    places_ = places;
    found_ = {};
    cacheChanged_ = false;
    cacheLines_.clear();
    QByteArray cache;
    if (readWholeFile(places.cacheFile, cache, kCacheFileLimit))
        cacheLines_ = QString::fromUtf8(cache).split(u'\n', Qt::SkipEmptyParts);

    const ToolsFolder tools(places.toolsFolder);
    const QStringList folders = places.searchPath.split(u':', Qt::SkipEmptyParts);
    found_.extractorManaged = tools.extractorUsable();
    found_.extractor.path =
        found_.extractorManaged ? tools.extractorPath() : onSearchPath(QStringLiteral("yt-dlp"), folders);
    // An unusable managed runtime leaves managedDeno unfound, so ask skips it.
    if (tools.runtimeUsable())
        found_.managedDeno.path = tools.runtimePath();
    found_.pathDeno.path = onSearchPath(QStringLiteral("deno"), folders);
    found_.pathNode.path = onSearchPath(QStringLiteral("node"), folders);
    found_.converter.path = onSearchPath(QStringLiteral("ffmpeg"), folders);

    ask(found_.extractor, QStringLiteral("--version"));
    ask(found_.managedDeno, QStringLiteral("--version"));
    ask(found_.pathDeno, QStringLiteral("--version"));
    ask(found_.pathNode, QStringLiteral("--version"));
    ask(found_.converter, QStringLiteral("-version"));
    // Queued even when no run was started, so the report still comes from the event loop and never
    // from inside Start.
    scheduleFinish();
}

void ToolDiscovery::ask(FoundTool &tool, const QString &versionOption)
{
    // An unfound tool is not asked and keeps an empty version line.
    if (!tool.found())
        return;
    const QString stamp = fileStamp(tool.path);
    if (!stamp.isEmpty()) {
        for (const QString &line : std::as_const(cacheLines_)) {
            // A hit needs the same path, size, time and inode. The rest of the line after the
            // stamp is the version line.
            if (line.startsWith(stamp)) {
                tool.versionLine = line.mid(stamp.size());
                return;
            }
        }
    }
    // std::list keeps this element's address fixed while more runs are added, which the lambdas
    // capturing &run rely on.
    VersionRun &run = runs_.emplace_back();
    run.tool = &tool;
    run.stamp = stamp;
    run.capture = std::make_unique<ConsoleCapture>();
    run.capture->OutputLimit = 64 * 1024;
    run.capture->OnFinished = [this, &run](ConsoleCapture *capture) {
        // A nonzero exit, or no output, gives an empty line, which is recorded but not cached.
        const QStringList lines = capture->ExitCode() == 0 ? decodeConsoleOutput(capture->Output()) : QStringList();
        runEnded(run, lines.isEmpty() ? QString() : lines.first().trimmed());
    };
    // A capture that cannot start ends the run at once with no version and no timer.
    if (!run.capture->Start(quotedPath(tool.path) + u' ' + versionOption)) {
        run.ended = true;
        return;
    }
    run.limit = std::make_unique<QTimer>();
    run.limit->setSingleShot(true);
    connect(run.limit.get(), &QTimer::timeout, this, [this, &run] {
        // runEnded ignores a second report for the same run, so whichever of the capture or the
        // timer comes second changes nothing.
        run.capture->Stop();
        runEnded(run, QString());
    });
    run.limit->start(places_.versionLimitMs);
}

void ToolDiscovery::runEnded(VersionRun &run, const QString &firstLine)
{
    if (run.ended)
        return;
    run.ended = true;
    run.limit.reset();
    run.tool->versionLine = firstLine;
    // The new line replaces any older line whose first field is the same path, so the cache keeps
    // one line per file.
    if (!firstLine.isEmpty() && !run.stamp.isEmpty()) {
        cacheLines_.removeIf([&run](const QString &line) { return line.startsWith(run.stamp.section(u'\t', 0, 0) + u'\t'); });
        cacheLines_.append(run.stamp + firstLine);
        cacheChanged_ = true;
    }
    scheduleFinish();
}

void ToolDiscovery::scheduleFinish()
{
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(
        this, [this, generation] {
            if (generation == generation_)
                finishWhenDone();
        },
        Qt::QueuedConnection);
}

// Each queued call returns while any run is still going. The call queued by the last runEnded is
// the one that reports.
void ToolDiscovery::finishWhenDone()
{
    if (!running_)
        return;
    for (const VersionRun &run : runs_) {
        if (!run.ended)
            return;
    }
    runs_.clear();
    running_ = false;
    // Calls queued by earlier runEnded steps find a changed generation and do nothing.
    ++generation_;
    // The cache is written only when a run added a line, with one stamp line per tool and a final
    // newline.
    if (cacheChanged_ && !places_.cacheFile.isEmpty() && makeFolderFor(places_.cacheFile))
        writeFileAtomically(places_.cacheFile, cacheLines_.join(u'\n').toUtf8() + '\n');
    const ToolsReport report = assessTools(found_, places_.today);
    if (OnFinished)
        OnFinished(this, report);
}

void ToolDiscovery::Stop()
{
    // The bump voids every finish already queued, so Stop reports nothing. Clearing runs_ destroys
    // the captures and timers.
    ++generation_;
    running_ = false;
    for (VersionRun &run : runs_) {
        run.ended = true;
        run.limit.reset();
        if (run.capture)
            run.capture->Stop();
    }
    runs_.clear();
}
