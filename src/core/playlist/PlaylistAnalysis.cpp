/*
 * Runs the extractor for one list through a ConsoleCapture and turns its output into a
 * PlaylistOutcome. Start clears the outcome and starts the capture and the time limit. The
 * capture's end goes through the event loop to listed, which reads the JSON, while the timer's
 * expiry records the error tail instead; both end in finish. A set capture_ marks a run in
 * progress, and finish reports only while it is set, so a run reports at most once and Stop
 * reports nothing.
 */
#include "playlist/PlaylistAnalysis.h"

#include "process/ConsoleCapture.h"
#include "process/ConsoleRuns.h"
#include "process/ToolCommands.h"
#include "sources/PlaylistLink.h"

PlaylistAnalysis::PlaylistAnalysis(const SiteAddresses &sites, QObject *parent) : QObject(parent), sites_(sites)
{
    timeLimit_.setSingleShot(true);
    // The error tail is read here because finish resets capture_, and the captured text goes with
    // it.
    connect(&timeLimit_, &QTimer::timeout, this, [this] {
        outcome_.timedOut = true;
        outcome_.extractorErrors = decodeConsoleOutput(capture_->ErrorTail()).join(u'\n');
        capture_->Stop();
        finish();
    });
}

PlaylistAnalysis::~PlaylistAnalysis() = default;

void PlaylistAnalysis::Start(const QString &extractorPath, const QString &playlistId)
{
    // Ends any earlier run without a report before its outcome is overwritten.
    Stop();
    outcome_ = {};
    outcome_.playlistId = playlistId;
    outcome_.link = playlistLink(sites_, playlistId);
    capture_ = std::make_unique<ConsoleCapture>();
    capture_->OutputLimit = kOutputLimit;
    capture_->OnFinished = [this](ConsoleCapture *) {
        // Goes on from the event loop, so that the runner has left its report before it is let go.
        QMetaObject::invokeMethod(this, [this] { listed(); }, Qt::QueuedConnection);
    };
    // Only a valid id ever reaches the command line, so the link stays one argument.
    const QString command =
        playlistCommandLine(extractorPath, outcome_.link, ExtractorCommandOptions, Options.probeExtras());
    if (!isPlaylistId(playlistId) || !capture_->Start(command)) {
        if (capture_)
            outcome_.extractorErrors = capture_->StartError();
        // A bad id or a failed start is still reported, but from the event loop, so OnFinished
        // never runs inside Start.
        QMetaObject::invokeMethod(this, [this] { finish(); }, Qt::QueuedConnection);
        return;
    }
    timeLimit_.start(TimeLimitMs);
}

void PlaylistAnalysis::Stop()
{
    timeLimit_.stop();
    if (capture_)
        capture_->Stop();
    capture_.reset();
}

void PlaylistAnalysis::listed()
{
    // A queued report can arrive after Stop, or after a new Start whose capture is still running;
    // it is ignored in both cases.
    if (!capture_ || capture_->IsRunning())
        return;
    std::optional<Playlist> playlist;
    // Truncated output is cut JSON, so it counts as a failure without being parsed.
    if (!capture_->Truncated())
        playlist = readPlaylist(capture_->Output());
    if (playlist) {
        outcome_.success = true;
        outcome_.playlist = *playlist;
    } else {
        outcome_.extractorErrors = decodeConsoleOutput(capture_->ErrorTail()).join(u'\n');
    }
    // The requested id replaces whatever the listing gave, on success and on failure alike.
    outcome_.playlist.id = outcome_.playlistId;
    finish();
}

void PlaylistAnalysis::finish()
{
    if (!capture_)
        return;
    timeLimit_.stop();
    capture_.reset();
    if (OnFinished)
        OnFinished(this, outcome_);
}
