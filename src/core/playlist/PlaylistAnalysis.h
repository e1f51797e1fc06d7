#pragma once

#include "playlist/PlaylistReader.h"
#include "options/DownloadOptions.h"
#include "process/ToolCommands.h"
#include "sources/SiteAddresses.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class ConsoleCapture;

// How the reading of a list ended.
struct PlaylistOutcome {
    QString playlistId;
    QString link;            // the list's address the extractor was asked about
    bool success = false;
    Playlist playlist;       // its entries; the id is always the link's
    QString extractorErrors; // on failure: what the extractor said on its standard error
    bool timedOut = false;
};

// Asks the extractor for a list's flat listing and reads it, through the same runner as the
// format probe and without waiting: OnFinished comes once per Start, from the event loop. The
// listing is one line of JSON that may be long; up to kOutputLimit bytes of it are kept whole.
class PlaylistAnalysis : public QObject {
    Q_OBJECT
public:
    explicit PlaylistAnalysis(const SiteAddresses &sites, QObject *parent = nullptr);
    ~PlaylistAnalysis() override;

    static constexpr qsizetype kOutputLimit = 32 * 1024 * 1024;
    int TimeLimitMs = 2 * 60 * 1000;
    ExtractorOptions ExtractorCommandOptions;
    DownloadOptions Options; // the sign-in reaches the list's reading too

    std::function<void(PlaylistAnalysis *sender, const PlaylistOutcome &outcome)> OnFinished;

    void Start(const QString &extractorPath, const QString &playlistId);
    // Ends the extractor at once; nothing is reported.
    void Stop();
    bool IsRunning() const { return capture_ != nullptr; }

private:
    void listed();
    void finish();

    SiteAddresses sites_;
    PlaylistOutcome outcome_;
    std::unique_ptr<ConsoleCapture> capture_;
    QTimer timeLimit_;
};
