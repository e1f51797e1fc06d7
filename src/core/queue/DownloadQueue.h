#pragma once

#include "diagnosis/FailureDiagnoser.h"
#include "download/DownloadJob.h"
#include "formats/FormatCatalogue.h"
#include "options/DownloadOptions.h"
#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "queue/QueueItem.h"
#include "queue/QueueWriter.h"
#include "sources/SiteAddresses.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class ConsoleCapture;

// What the queue's items run with.
struct QueuePlaces {
    AppFolders folders;
    SiteAddresses sites;
    QString extractorPath;
    QString converterPath;
    QString languageCode; // picks the audio track in the user's language
    ExtractorOptions extractorOptions; // how the command lines suit the extractor, when not asked for
};

// The download queue: items run one at a time through the download job, each as a single
// download goes (its formats probed, the variant picked, the pieces downloaded, assembled and
// placed). A failed item does not stop the rest. Every change of an item's state is saved to the
// queue's file by a writer of its own, so the window never waits for the disk. Items restored
// from the file at start are held, saved but not run, until the user continues or discards them.
// Everything runs on the owner's thread; reports come through the On... callbacks, in order.
class DownloadQueue : public QObject {
    Q_OBJECT
public:
    explicit DownloadQueue(const QueuePlaces &places, QObject *parent = nullptr);
    ~DownloadQueue() override;

    // The user's download options as they are when an item starts (sign-in, subtitles, speed).
    std::function<DownloadOptions()> CurrentOptions;
    // How the command lines suit the extractor in use when an item starts: the tools are found
    // after the window shows, and an update changes them.
    std::function<ExtractorOptions()> CurrentExtractorOptions;
    // The language's text for a key (causes of failures).
    std::function<QString(const QString &key)> Text;
    // False while another download runs (the download window's own job): the queue then waits
    // until resume() is called.
    std::function<bool()> MayStart;
    std::function<void(DownloadQueue *sender, int index)> OnItemChanged;
    // Items were added or removed.
    std::function<void(DownloadQueue *sender)> OnItemsChanged;
    // An item that enters the history starts its download.
    std::function<void(DownloadQueue *sender, const QueueItem &item)> OnAddToHistory;
    // The queue ran out of waiting items.
    std::function<void(DownloadQueue *sender)> OnIdle;
    // The queue's file could not be written; the queue goes on and tries again at the next change.
    std::function<void(DownloadQueue *sender, const WriteResult &failure)> OnSaveFailed;

    // New waiting items at the end; the queue starts when it is free.
    void add(const QList<QueueItem> &items);
    // Items restored from the queue's file: kept and saved, not run.
    void hold(const QList<QueueItem> &items);
    void continueHeld();
    void discardHeld();
    const QList<QueueItem> &held() const { return held_; }

    void cancelItem(int index);
    void cancelAll();
    void retryFailed();
    // Starts the next waiting item if nothing else runs.
    void resume();

    const QList<QueueItem> &items() const { return items_; }
    // The item that runs, or -1.
    int current() const { return current_; }
    bool busy() const { return current_ >= 0; }
    // Items that ended (done, failed or canceled), and the whole queue's progress in percent.
    int endedCount() const;
    int overallPercent() const;
    // Whether waiting or running items are left.
    bool hasWork() const;

    // The folder that keeps an item's pieces across runs.
    QString piecesFolder(const QueueItem &item) const;
    // Waits until the queue's file holds the last state; for the end of the program and tests.
    void flush();

private:
    void startNext();
    void formatsListed();
    void startDownload(const FormatEntry &row);
    void jobEnded(DownloadOutcome outcome);
    void listenForDiagnosis();
    void diagnoseProbeFailure(const QString &output);
    void fail(const QString &cause);
    void end(QueueItemState state);
    // The file keeps every unfinished item alike, so the states an item passes through while it
    // runs change nothing there: only its end is saved.
    void changed(int index, bool save);
    void save();
    void removePieces(const QueueItem &item);
    QString text(const QString &key) const;

    QueuePlaces places_;
    QList<QueueItem> items_;
    QList<QueueItem> held_;
    int current_ = -1;
    bool cancelCurrent_ = false;
    quint64 generation_ = 0;
    std::unique_ptr<ConsoleCapture> probe_;
    std::unique_ptr<DownloadJob> job_;
    QString selection_;
    DownloadOptions options_; // the running item's
    ExtractorOptions extractorOptions_; // the running item's
    FailureDiagnoser diagnoser_;
    std::unique_ptr<QueueWriter> writer_;
};
