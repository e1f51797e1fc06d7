/*
 * Runs queued downloads one at a time. add and retryFailed mark items Waiting and call resume,
 * which later runs startNext. startNext probes the first waiting item's formats, formatsListed
 * picks its variant, startDownload hands it to a DownloadJob, and jobEnded or a diagnosis leads to
 * end, which saves and resumes. Each report from the probe, the job or the diagnoser comes through
 * the event loop tagged with generation_ as it was when set up, and it is dropped once generation_
 * has moved on. current_ is the running item's index or -1.
 */
#include "queue/DownloadQueue.h"

#include "download/JobDiagnosis.h"
#include "formats/FormatCatalogue.h"
#include "playlist/VariantPick.h"
#include "process/ConsoleCapture.h"
#include "process/ConsoleRuns.h"
#include "process/ToolCommands.h"
#include "queue/QueueFile.h"
#include "queue/QueueWriter.h"
#include "settings/LanguageKeys.h"

#include <QDir>

#include <algorithm>
#include <utility>

DownloadQueue::DownloadQueue(const QueuePlaces &places, QObject *parent)
    : QObject(parent), places_(places), writer_(std::make_unique<QueueWriter>(queueFilePath(places.folders)))
{
    diagnoser_.extractorPath = places_.extractorPath;
    // Write failures reach the owner only when OnSaveFailed is set; the queue goes on either way.
    writer_->OnWriteFailed = [this](const WriteResult &failure) {
        if (OnSaveFailed)
            OnSaveFailed(this, failure);
    };
}

// Ending the queue ends its tools; its items stay in the file as they were last saved, so a
// running item is offered again at the next start.
DownloadQueue::~DownloadQueue()
{
    // Bumping generation_ first means every report already queued sees a stale generation and does
    // nothing.
    ++generation_;
    diagnoser_.cancel();
    probe_.reset();
    if (job_) {
        // The job's callbacks are cleared before it is destroyed, so no report from it reaches a
        // queue that is being torn down.
        job_->OnEnded = nullptr;
        job_->OnProgressLine = nullptr;
        job_->OnAssembling = nullptr;
    }
    job_.reset();
    writer_.reset();
}

QString DownloadQueue::text(const QString &key) const
{
    return Text ? Text(key) : key;
}

QString DownloadQueue::piecesFolder(const QueueItem &item) const
{
    return places_.folders.queueFolder + item.itemId + u'/';
}

void DownloadQueue::add(const QList<QueueItem> &items)
{
    // Each item is copied, so the caller's list is left untouched. An item without a valid queue
    // id gets a new one, and every item starts over as Waiting with no percent and no cause.
    for (QueueItem item : items) {
        if (!isQueueItemId(item.itemId))
            item.itemId = QueueItem::newItemId();
        item.state = QueueItemState::Waiting;
        item.percent = 0;
        item.cause.clear();
        items_.append(item);
    }
    save();
    if (OnItemsChanged)
        OnItemsChanged(this);
    resume();
}

void DownloadQueue::hold(const QList<QueueItem> &items)
{
    held_ += items;
    save();
}

void DownloadQueue::continueHeld()
{
    // held_ is emptied before add saves, so the restored items are written once, as queue items,
    // and not also as held ones.
    const QList<QueueItem> restored = std::exchange(held_, {});
    add(restored);
}

void DownloadQueue::discardHeld()
{
    // Each discarded item's pieces folder is removed before the file is rewritten without that
    // item.
    for (const QueueItem &item : std::exchange(held_, {}))
        removePieces(item);
    save();
}

void DownloadQueue::cancelItem(int index)
{
    if (index < 0 || index >= items_.size())
        return;
    QueueItem &item = items_[index];
    // If a job is still running for this item, only the job is told to stop. Its later end report
    // then ends the item as Canceled through cancelCurrent_, unless the job reports Done.
    if (index == current_) {
        cancelCurrent_ = true;
        if (job_ && job_->running()) {
            job_->cancel(); // its end report ends the item
            return;
        }
        // During a probe or a diagnosis no job runs. The generation is bumped to drop their
        // pending reports, and the item ends at once.
        ++generation_;
        probe_.reset();
        diagnoser_.cancel();
        job_.reset();
        end(QueueItemState::Canceled);
        return;
    }
    // Other items can be canceled only while Waiting or Failed; done and canceled items stay as
    // they are.
    if (item.state != QueueItemState::Waiting && item.state != QueueItemState::Failed)
        return;
    item.state = QueueItemState::Canceled;
    removePieces(item);
    changed(index, true);
}

void DownloadQueue::cancelAll()
{
    for (int i = 0; i < items_.size(); ++i) {
        // The running item is skipped here and canceled last, after every waiting one.
        if (i != current_ && items_.at(i).state == QueueItemState::Waiting)
            cancelItem(i);
    }
    if (current_ >= 0)
        cancelItem(current_);
}

void DownloadQueue::retryFailed()
{
    bool any = false;
    for (int i = 0; i < items_.size(); ++i) {
        if (items_.at(i).state != QueueItemState::Failed)
            continue;
        items_[i].state = QueueItemState::Waiting;
        items_[i].cause.clear();
        items_[i].percent = 0;
        any = true;
        // Each item is announced without saving, and one save follows the loop. If no item had
        // failed, nothing is saved or resumed.
        changed(i, false);
    }
    if (!any)
        return;
    save();
    resume();
}

void DownloadQueue::resume()
{
    // From the event loop, so that the caller's own report has ended first.
    const quint64 generation = generation_;
    QMetaObject::invokeMethod(this, [this, generation] {
        // A resume queued before the generation moved on, for example before another item started,
        // is dropped.
        if (generation == generation_)
            startNext();
    }, Qt::QueuedConnection);
}

int DownloadQueue::endedCount() const
{
    return int(std::count_if(items_.cbegin(), items_.cend(), [](const QueueItem &item) {
        // Failed items count as ended too, so a queue with 3 failed items and 1 waiting item
        // reports 3.
        return !item.unfinished() || item.state == QueueItemState::Failed;
    }));
}

int DownloadQueue::overallPercent() const
{
    if (items_.isEmpty())
        return 0;
    // Each ended item counts as 100 and the running item adds its own percent. With 4 items, 1
    // ended and the running one at 50, the result is (100 + 50) / 4 = 37 in integer division.
    qint64 sum = qint64(endedCount()) * 100;
    if (current_ >= 0)
        sum += items_.at(current_).percent;
    return int(sum / items_.size());
}

bool DownloadQueue::hasWork() const
{
    return current_ >= 0 || std::any_of(items_.cbegin(), items_.cend(), [](const QueueItem &item) {
        return item.state == QueueItemState::Waiting;
    });
}

void DownloadQueue::flush()
{
    writer_->flush();
}

void DownloadQueue::startNext()
{
    // Only one item runs at a time. While an item runs, or while MayStart refuses, everything
    // stays waiting until the next resume.
    if (current_ >= 0)
        return;
    if (MayStart && !MayStart())
        return;
    const auto next = std::find_if(items_.cbegin(), items_.cend(),
                                   [](const QueueItem &item) { return item.state == QueueItemState::Waiting; });
    if (next == items_.cend()) {
        if (OnIdle)
            OnIdle(this);
        return;
    }
    current_ = int(next - items_.cbegin());
    cancelCurrent_ = false;
    QueueItem &item = items_[current_];
    item.state = QueueItemState::Analysing;
    item.percent = 0;
    changed(current_, false);

    probe_ = std::make_unique<ConsoleCapture>();
    // Each start takes a new generation, so a probe report left over from an earlier start never
    // reaches formatsListed.
    const quint64 generation = ++generation_;
    // The finish report is passed on through the event loop, so the capture's own report has
    // returned before formatsListed resets probe_.
    probe_->OnFinished = [this, generation](ConsoleCapture *) {
        QMetaObject::invokeMethod(this, [this, generation] {
            if (generation == generation_)
                formatsListed();
        }, Qt::QueuedConnection);
    };
    // The options are read once, when the item starts, and both the probe and the later download
    // use this snapshot.
    options_ = CurrentOptions ? CurrentOptions() : DownloadOptions();
    extractorOptions_ = CurrentExtractorOptions ? CurrentExtractorOptions() : places_.extractorOptions;
    diagnoser_.extractorOptions = extractorOptions_;
    diagnoser_.extras = options_.probeExtras();
    diagnoser_.signedInBrowser = options_.signedInBrowser();
    const QString command = probeCommandLine(places_.extractorPath, watchUrl(places_.sites, item.videoId),
                                             extractorOptions_, options_.probeExtras());
    // When the probe cannot start, its start error is diagnosed as if it were the probe's output.
    if (!probe_->Start(command)) {
        const QString reason = probe_->StartError();
        probe_.reset();
        diagnoseProbeFailure(reason);
    }
}

void DownloadQueue::formatsListed()
{
    const QStringList lines = probe_->OutputLines();
    const QString errors = decodeConsoleOutput(probe_->ErrorTail()).join(u'\n');
    probe_.reset();
    // An empty listing is diagnosed from the error tail instead of from the formats.
    if (lines.isEmpty())
        return diagnoseProbeFailure(errors);
    const QueueItem &item = items_.at(current_);
    const QString title = item.title.isEmpty() ? QStringLiteral("Video ") + item.videoId : item.title;
    const auto row = pickVariant(buildVariantRows(lines, item.videoId, title, false, places_.languageCode),
                                 item.variantLabel);
    // The variant saved with the item must still be offered; otherwise the item fails with the
    // localised cause.
    if (!row)
        return fail(text(Key::Queue_VariantNotOffered));
    startDownload(*row);
}

void DownloadQueue::startDownload(const FormatEntry &row)
{
    QueueItem &item = items_[current_];
    const QString pieces = piecesFolder(item);
    // If either folder cannot be made, the failure is diagnosed with no output, the same way as a
    // probe failure.
    if (!ensurePrivateFolder(places_.folders.queueFolder) || !ensurePrivateFolder(pieces))
        return diagnoseProbeFailure(QString());
    item.state = QueueItemState::Downloading;
    changed(current_, false);
    if (item.intoHistory && OnAddToHistory)
        OnAddToHistory(this, item);

    ConversionSettings conversion;
    conversion.takeFromLabel(row.label);
    const DownloadJobRequest request{row.fileName, item.folder, QStringLiteral("YT"), row.title, item.videoId,
                                     row.secondarySelector, row.primarySelector, conversion, options_};
    const DownloadJobPlaces places{places_.folders.applicationFolder, pieces, places_.extractorPath,
                                   places_.converterPath, watchUrl(places_.sites, item.videoId), extractorOptions_};
    // The format selection as primary,secondary, kept for diagnosing a failed job.
    selection_ = row.primarySelector;
    if (!row.secondarySelector.isEmpty())
        selection_ += u',' + row.secondarySelector;
    job_ = std::make_unique<DownloadJob>();
    // The job is asked to keep its pieces; end removes the folder itself unless the item failed.
    job_->setKeepPieces(true);
    const quint64 generation = generation_;
    job_->OnProgressLine = [this](DownloadJob *job, const ProgressLineResult &) {
        // Progress is clamped to 0..100 and announced only when the whole percent changes; it is
        // never saved.
        const int percent = qBound(0, job->progress().barPosition(), 100);
        if (current_ >= 0 && items_.at(current_).percent != percent) {
            items_[current_].percent = percent;
            changed(current_, false);
        }
    };
    job_->OnAssembling = [this](DownloadJob *, AssemblyKind) {
        if (current_ < 0)
            return;
        items_[current_].state = QueueItemState::Assembling;
        changed(current_, false);
    };
    job_->OnEnded = [this, generation](DownloadJob *, DownloadOutcome outcome) {
        // The job's own report ends before it is let go.
        QMetaObject::invokeMethod(this, [this, generation, outcome] {
            if (generation == generation_)
                jobEnded(outcome);
        }, Qt::QueuedConnection);
    };
    job_->start(request, places);
}

void DownloadQueue::jobEnded(DownloadOutcome outcome)
{
    // A stale or repeated end report finds no running item or no job, and it does nothing.
    if (current_ < 0 || !job_)
        return;
    if (outcome == DownloadOutcome::Done) {
        items_[current_].finalPath = job_->finalPath();
        items_[current_].percent = 100;
        job_.reset();
        return end(QueueItemState::Done);
    }
    // A cancel asked for while the job ran wins over a failure report; only Done comes before it.
    if (outcome == DownloadOutcome::Canceled || cancelCurrent_) {
        job_.reset();
        return end(QueueItemState::Canceled);
    }
    // Moving the job out of job_ makes a second report return early, while failed keeps the job
    // alive as its output and places are read.
    const std::unique_ptr<DownloadJob> failed = std::move(job_);
    listenForDiagnosis();
    // When diagnoseJobFailure does not take the failure, the job's failure output is diagnosed
    // against its watch address and the kept selection.
    if (!diagnoseJobFailure(diagnoser_, *failed, selection_))
        diagnoser_.diagnoseExtractorRun(failed->failureOutput(), failed->places().watchAddress, selection_);
}

// The item fails with the cause the diagnosis names, unless it has been ended meanwhile.
void DownloadQueue::listenForDiagnosis()
{
    const quint64 generation = generation_;
    // Each call replaces the previous listener. The generation check drops a diagnosis that
    // arrives after a cancel or after another item has started.
    diagnoser_.OnDiagnosed = [this, generation](const Diagnosis &diagnosis, const FixContext &context) {
        if (generation != generation_ || current_ < 0)
            return;
        fail(explainFailure(diagnosis, context, [this](const QString &key) { return text(key); }).cause);
    };
}

// The item's formats could not be listed, or its pieces' folder made.
void DownloadQueue::diagnoseProbeFailure(const QString &output)
{
    listenForDiagnosis();
    diagnoser_.diagnoseExtractorRun(output, watchUrl(places_.sites, items_.at(current_).videoId), QString());
}

void DownloadQueue::fail(const QString &cause)
{
    items_[current_].cause = cause;
    end(QueueItemState::Failed);
}

void DownloadQueue::end(QueueItemState state)
{
    // current_ is cleared first, so any report this end causes sees no running item.
    const int index = std::exchange(current_, -1);
    QueueItem &item = items_[index];
    item.state = state;
    // A failed item keeps its pieces in the same folder a retry will use; every other end removes
    // them.
    if (state != QueueItemState::Failed)
        removePieces(item);
    // The new generation drops the ended item's outstanding reports, and the resume below captures
    // this new value.
    ++generation_;
    changed(index, true);
    resume();
}

void DownloadQueue::changed(int index, bool persist)
{
    if (persist)
        save();
    if (OnItemChanged)
        OnItemChanged(this, index);
}

void DownloadQueue::save()
{
    writer_->save(held_ + items_);
}

void DownloadQueue::removePieces(const QueueItem &item)
{
    // The folder path is built from the id, so nothing is removed for an item whose id is not a
    // queue id.
    if (isQueueItemId(item.itemId))
        QDir(piecesFolder(item)).removeRecursively();
}
