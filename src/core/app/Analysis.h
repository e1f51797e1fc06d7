#pragma once

#include "formats/FormatCatalogue.h"
#include "process/ToolCommands.h"
#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "options/DownloadOptions.h"
#include "sources/LinkRecognition.h"
#include "sources/SiteAddresses.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class ConsoleCapture;
class SecondSiteAnalysis;
struct SecondSiteDownload;
class THTTPGet;

// What the direct download of a second-site page is started with.
struct DirectDownloadJob {
    QString fileName;
    QString downloadFolder; // with its final separator
    QString mediaUrl;
    QString videoId;
    QString title;
    QString sourceTag;
};

// How an analysis ended.
struct AnalysisOutcome {
    VideoRef ref;
    bool success = false;
    // Main service: the texts of the video panel and the variant rows.
    QString title;
    QString duration;
    QString views;
    QString date;
    QList<FormatEntry> rows;
    // Second site: the download to start.
    std::optional<DirectDownloadJob> directJob;
    // Files the analysis could not write (the thumbnail), with the system's reasons.
    QList<WriteResult> writeFailures;
    // The extractor listed nothing: the link it was asked about and what it said on its standard
    // error, for diagnosing the failure.
    QString probedLink;
    QString extractorErrors;
    int extractorExitCode = -1;
};

// One analysis of a link, from the page to the variant rows, as a sequence of steps that each
// continue from the previous one's end report: the watch page is fetched into a temporary copy
// in the cache folder, the extractor lists the formats, the thumbnail is fetched when it is not
// cached, and the rows are built. Nothing waits inside a nested event loop, so the program can
// quit at any moment; Stop ends the analysis at once (the fetch aborted, the extractor's
// process group killed, the temporary files removed) and reports nothing.
class Analysis : public QObject {
    Q_OBJECT
public:
    Analysis(const AppFolders &folders, const SiteAddresses &sites, QObject *parent = nullptr);
    ~Analysis() override;

    static inline const QString kDemoVideoId = QStringLiteral("TwAjWaBFosg");

    // The longest an analysis may take; the user has no way to cancel one.
    int TimeLimitMs = 2 * 60 * 1000;
    // Where finished files go; a second-site job is started into it.
    QString DownloadFolder;
    QString LanguageCode;
    // The download options the probe runs with (its sign-in).
    DownloadOptions Options;

    // The language's text for a key.
    std::function<QString(const QString &key)> Text;
    // The extractor's path, checked at the moment of use.
    std::function<QString()> ExtractorPath;
    // How the probe's command line suits the extractor in use; the defaults until it is known.
    ExtractorOptions ExtractorCommandOptions;
    std::function<void(Analysis *sender, const QString &status)> OnStatus;
    std::function<void(Analysis *sender, const AnalysisOutcome &outcome)> OnFinished;

    void Start(const VideoRef &ref);
    void Stop();
    bool IsRunning() const { return running_; }

private:
    void pageFetched();
    void formatsListed();
    void thumbnailFetched(bool fetched);
    void buildRows();
    void secondSiteRead(const std::optional<SecondSiteDownload> &download);
    void finish(bool success);
    // Runs the next step from the event loop, unless the analysis has ended meanwhile.
    void continueWith(std::function<void()> step);
    void discardWork();

    AppFolders folders_;
    SiteAddresses sites_;
    bool running_ = false;
    quint64 generation_ = 0;
    AnalysisOutcome outcome_;
    bool maxresThumbnail_ = false;
    bool has4320p60_ = false;
    QStringList listing_;
    QString pageCopy_;
    QString thumbnailCopy_;
    std::unique_ptr<THTTPGet> getter_;
    std::unique_ptr<ConsoleCapture> probe_;
    std::unique_ptr<SecondSiteAnalysis> secondSite_;
    QTimer timeLimit_;
};
