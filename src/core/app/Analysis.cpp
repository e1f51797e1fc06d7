/*
 * Runs one analysis as a chain of steps, each queued through continueWith from the previous step's
 * end report, and reports its result once through OnFinished. Start either hands the link to a
 * SecondSiteAnalysis or fetches the watch page, then pageFetched starts the extractor probe,
 * formatsListed reads its lines and may fetch a thumbnail, and buildRows ends the run. running_
 * and generation_ are the shared state: Stop clears the first and increments the second, so a step
 * queued before a stop never runs. A single-shot timer ends a run that takes too long as a
 * failure, and discardWork releases the getter, the probe, the second-site reader and both
 * temporary files.
 */
#include "app/Analysis.h"

#include "app/SecondSiteAnalysis.h"
#include "history/ThumbnailCache.h"
#include "app/VideoInfoText.h"
#include "http/HTTPGet.h"
#include "platform/TextLines.h"
#include "process/ConsoleCapture.h"
#include "process/ConsoleRuns.h"
#include "process/ToolCommands.h"
#include "settings/LanguageKeys.h"
#include "sources/WatchPage.h"

#include <QFile>
#include <QFileInfo>

Analysis::Analysis(const AppFolders &folders, const SiteAddresses &sites, QObject *parent)
    : QObject(parent), folders_(folders), sites_(sites)
{
    // A timeout goes through finish(false), which reports only when the run is still going, so a
    // late timeout after a normal end does nothing.
    timeLimit_.setSingleShot(true);
    connect(&timeLimit_, &QTimer::timeout, this, [this] { finish(false); });
}

Analysis::~Analysis()
{
    discardWork();
}

void Analysis::Start(const VideoRef &ref)
{
    // A second Start abandons the earlier run: its queued steps are dropped through the new
    // generation and its temporary files are removed.
    Stop();
    running_ = true;
    // The outcome is cleared so that no field of an earlier run survives into this one.
    outcome_ = {};
    outcome_.ref = ref;
    listing_.clear();
    timeLimit_.start(TimeLimitMs);

    if (ref.tag == VideoRef::kSecondSite) {
        secondSite_ = std::make_unique<SecondSiteAnalysis>(folders_, sites_);
        secondSite_->OnFinished = [this](const std::optional<SecondSiteDownload> &download) {
            continueWith([this, download] { secondSiteRead(download); });
        };
        secondSite_->Start(ref.id);
        return;
    }
    getter_ = std::make_unique<THTTPGet>();
    getter_->UseCache = false;
    getter_->MaxSize = kWatchPageSizeLimit;
    // When the private cache folder cannot be made ready, pageCopy_ stays empty and the page is
    // never fetched.
    if (ensurePrivateFolder(folders_.cacheFolder)) {
        pageCopy_ = folders_.cacheFolder + temporaryPageName();
        getter_->FileName = pageCopy_;
    }
    // Each step goes on from a queued call, so that the getter or the run that reported has
    // left its report before it is let go.
    auto continueAfterPage = [this](THTTPGet *) { continueWith([this] { pageFetched(); }); };
    getter_->OnDoneFile = [continueAfterPage](THTTPGet *sender, const QString &, qint64) { continueAfterPage(sender); };
    // A failed fetch goes on just as a finished one does, so a page error never ends the analysis
    // by itself.
    getter_->OnError = continueAfterPage;
    // With no page copy, pageFetched runs with an empty WatchPageInfo, so the title falls back to
    // "Video " + id and the other fields to the language's error texts.
    if (pageCopy_.isEmpty()) {
        continueAfterPage(getter_.get());
        return;
    }
    getter_->URL = watchPageAddress(sites_, ref.id);
    getter_->GetFile();
}

void Analysis::Stop()
{
    if (!running_)
        return;
    running_ = false;
    ++generation_;
    timeLimit_.stop();
    discardWork();
}

void Analysis::pageFetched()
{
    getter_.reset();
    const QString &id = outcome_.ref.id;
    WatchPageInfo page;
    if (!pageCopy_.isEmpty()) {
        page = readWatchPageCopy(pageCopy_, id);
        // The copy is removed as soon as it has been read and the path is cleared, so discardWork
        // does not try to remove it again.
        QFile::remove(pageCopy_);
        pageCopy_.clear();
    }
    maxresThumbnail_ = page.maxresThumbnail;
    has4320p60_ = page.has4320p60;

    auto text = [this](const QString &key) { return Text ? Text(key) : key; };
    QString title = trimControlAndBlank(id == kDemoVideoId ? QStringLiteral("La Patagonia - Chile") : page.title);
    if (title.isEmpty())
        title = QStringLiteral("Video ") + id;
    const QString length = trimControlAndBlank(page.length);
    const QString views = trimControlAndBlank(page.views);
    const QString date = trimControlAndBlank(page.date);
    outcome_.title = title;
    // A length that is not a number reads as 0 through toLongLong, so "abc" becomes
    // durationText(0) rather than an error text.
    outcome_.duration = length.isEmpty() ? text(Key::Str_ErrorInfoDuracionVideo) : durationText(length.toLongLong());
    outcome_.views = views.isEmpty() ? text(Key::Str_ErrorInfoRecuentoVideo) : viewCountText(views);
    // Only the first ten characters of the date are kept.
    outcome_.date = date.isEmpty() ? text(Key::Str_ErrorInfoFechaVideo) : date.left(10);

    if (OnStatus)
        OnStatus(this, text(Key::Str_SearchingVideos));
    // The status handler may have stopped the analysis, so it is checked again before a probe is
    // started.
    if (!running_)
        return;
    const QString extractor = ExtractorPath ? ExtractorPath() : QString();
    probe_ = std::make_unique<ConsoleCapture>();
    probe_->OnFinished = [this](ConsoleCapture *) { continueWith([this] { formatsListed(); }); };
    // A probe that cannot start still goes through formatsListed, which ends the analysis when the
    // capture lists no lines.
    if (!probe_->Start(probeCommandLine(extractor, watchUrl(sites_, id), ExtractorCommandOptions, Options.probeExtras())))
        continueWith([this] { formatsListed(); });
}

void Analysis::formatsListed()
{
    // The lines and the diagnostics are read before probe_ is released.
    listing_ = probe_->OutputLines();
    if (listing_.isEmpty()) {
        outcome_.probedLink = watchUrl(sites_, outcome_.ref.id);
        outcome_.extractorErrors = decodeConsoleOutput(probe_->ErrorTail()).join(u'\n');
        outcome_.extractorExitCode = probe_->ExitCode();
    }
    probe_.reset();
    if (listing_.isEmpty()) {
        finish(false);
        return;
    }
    const QString &id = outcome_.ref.id;
    // An id that may not name a file has no thumbnail; a cached one is kept as it is.
    const QString cached = cachedThumbnailPath(folders_, id);
    if (cached.isEmpty() || QFileInfo::exists(cached)) {
        buildRows();
        return;
    }
    // A folder that cannot be made is recorded as a write failure, and the rows are built without
    // a thumbnail.
    if (const WriteResult folder = makeFolderFor(cached); !folder) {
        outcome_.writeFailures.append(folder);
        buildRows();
        return;
    }
    // The thumbnail is fetched under a temporary name and only then placed at the cached path, so
    // an incomplete file never sits there.
    thumbnailCopy_ = folders_.thumbnailFolder + temporaryPageName();
    getter_ = std::make_unique<THTTPGet>();
    getter_->UseCache = false;
    getter_->FileName = thumbnailCopy_;
    getter_->MaxSize = kThumbnailSizeLimit;
    getter_->URL = thumbnailUrl(sites_, id, maxresThumbnail_);
    getter_->OnDoneFile = [this](THTTPGet *, const QString &, qint64) { continueWith([this] { thumbnailFetched(true); }); };
    getter_->OnError = [this](THTTPGet *) { continueWith([this] { thumbnailFetched(false); }); };
    getter_->GetFile();
}

void Analysis::thumbnailFetched(bool fetched)
{
    getter_.reset();
    if (fetched) {
        const WriteResult placed =
            placeFetchedThumbnail(thumbnailCopy_, cachedThumbnailPath(folders_, outcome_.ref.id), maxresThumbnail_);
        if (!placed)
            outcome_.writeFailures.append(placed);
    } else
        QFile::remove(thumbnailCopy_); // an error page must never stand as the video's thumbnail
    thumbnailCopy_.clear();
    buildRows();
}

void Analysis::buildRows()
{
    outcome_.rows = buildVariantRows(listing_, outcome_.ref.id, outcome_.title, has4320p60_, LanguageCode);
    // An analysis succeeds only when at least one row was built.
    finish(!outcome_.rows.isEmpty());
}

void Analysis::secondSiteRead(const std::optional<SecondSiteDownload> &download)
{
    if (!download) {
        finish(false);
        return;
    }
    outcome_.title = download->title;
    // The download folder is taken as it stands when the page has been read, not when the analysis
    // started.
    outcome_.directJob = DirectDownloadJob{download->fileName, DownloadFolder, download->mediaUrl, download->videoId,
                                          download->title, VideoRef::kSecondSite};
    finish(true);
}

void Analysis::finish(bool success)
{
    // Guards against a second report, for example a timeout racing with the last step.
    if (!running_)
        return;
    // Stopping before reporting stops the timer and frees all work, so the handler may start a new
    // analysis at once.
    Stop();
    outcome_.success = success;
    // The handler gets a copy, so a Start made from inside it, which clears outcome_, does not
    // change what the handler is reading.
    const AnalysisOutcome outcome = outcome_;
    if (OnFinished)
        OnFinished(this, outcome);
}

void Analysis::continueWith(std::function<void()> step)
{
    QMetaObject::invokeMethod(
        this,
        [this, step = std::move(step), generation = generation_] {
            if (running_ && generation == generation_)
                step();
        },
        Qt::QueuedConnection);
}

void Analysis::discardWork()
{
    if (getter_) {
        // The fetch is aborted before the getter is released, so no further report can come from
        // it.
        getter_->Abort();
        getter_.reset();
    }
    probe_.reset();
    secondSite_.reset();
    for (QString *copy : {&pageCopy_, &thumbnailCopy_}) {
        if (!copy->isEmpty())
            QFile::remove(*copy);
        copy->clear();
    }
}
