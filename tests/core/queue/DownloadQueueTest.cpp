/*
 * Runs DownloadQueue against the folders and tool programs set up by DownloadWorld, and watches it
 * through the callbacks it offers: OnItemChanged, OnIdle, OnAddToHistory, MayStart and
 * CurrentExtractorOptions. Each test adds items, waits with waitUntil until OnIdle fires, then
 * checks each item's state, failure cause, final file and pieces folder. Some also check the queue
 * file that flush writes. The callbacks capture the test's locals by reference, so those locals
 * are declared before the queue runs and outlive it.
 */
#include "queue/DownloadQueue.h"

#include "queue/QueueFile.h"
#include "settings/LanguageKeys.h"
#include "support/DownloadWorld.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Builds QueuePlaces from the world's folders and its extractor and converter paths with the
// standard site addresses; the last field stays empty.
QueuePlaces placesOf(const DownloadWorld &world)
{
    const DownloadJobPlaces job = world.places();
    return {world.folders(), SiteAddresses::standard(), job.extractorPath, job.converterPath, QString()};
}

// The title "Title <id>" is what the final file name starts with, as in "Title TypicalVid1
// (360p).mp4" below.
QueueItem item(const QString &videoId, const QString &label, const QString &folder)
{
    QueueItem made;
    made.videoId = videoId;
    made.title = u"Title "_qs + videoId;
    made.variantLabel = label;
    made.folder = folder;
    return made;
}

// Items run one after the other in their order; an item that fails, in the probe or for want of
// its variant, ends as failed with its cause and the rest go on.
TEST(DownloadQueue, RunsItemsInOrderAndGoesOnPastFailures)
{
    DownloadWorld world;
    const QString folder = world.downloadFolder() + u"Road trips/"_qs;
    DownloadQueue queue(placesOf(world));
    QList<int> startOrder;
    int mostAtOnce = 0;
    bool idle = false;
    QStringList history;
    // An index is recorded when its item enters Analysing, giving the start order. Counting
    // in-progress items on every change gives the most that ran together, which must be 1.
    queue.OnItemChanged = [&](DownloadQueue *sender, int index) {
        const QList<QueueItem> &items = sender->items();
        if (items.at(index).state == QueueItemState::Analysing)
            startOrder << index;
        mostAtOnce = std::max(mostAtOnce, int(std::count_if(items.cbegin(), items.cend(),
                                                            [](const QueueItem &i) { return i.inProgress(); })));
    };
    queue.OnIdle = [&](DownloadQueue *) { idle = true; };
    queue.OnAddToHistory = [&](DownloadQueue *, const QueueItem &added) { history << added.videoId; };

    QueueItem intoHistory = item(u"TwAjWaBFosg"_qs, u"MP4 1080p FHD"_qs, folder);
    intoHistory.intoHistory = true;
    // The same video appears twice with different variants. failing0000 must fail in the probe,
    // and the MKV 1080p variant must turn out not to be offered.
    queue.add({item(u"TypicalVid1"_qs, u"MP4 360p"_qs, folder), item(u"failing0000"_qs, u"MP4 360p"_qs, folder),
               item(u"TypicalVid1"_qs, u"MKV 1080p FHD"_qs, folder), intoHistory});
    // Waits up to 120 s for OnIdle, which the queue fires once nothing is left to run.
    ASSERT_TRUE(waitUntil([&] { return idle; }, 120000));

    const QList<QueueItem> &items = queue.items();
    EXPECT_EQ(startOrder, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_EQ(items.at(0).state, QueueItemState::Done);
    EXPECT_EQ(items.at(1).state, QueueItemState::Failed);
    EXPECT_EQ(items.at(1).cause, Key::Str_FailureCause_NotFound);
    EXPECT_EQ(items.at(2).state, QueueItemState::Failed);
    EXPECT_EQ(items.at(2).cause, Key::Queue_VariantNotOffered);
    EXPECT_EQ(items.at(3).state, QueueItemState::Done);
    // Only the item with intoHistory set reaches OnAddToHistory, and only when it is done.
    EXPECT_EQ(history, QStringList{u"TwAjWaBFosg"_qs});
    EXPECT_EQ(QFileInfo(items.at(0).finalPath).fileName(), u"Title TypicalVid1 (360p).mp4"_qs);
    EXPECT_EQ(QFileInfo(items.at(0).finalPath).absolutePath() + u'/', folder);
    // The 1080p result is merged from separate pieces, so the final file holds one video and one
    // audio stream.
    EXPECT_EQ(streamKinds(items.at(3).finalPath), (QStringList{u"video"_qs, u"audio"_qs}));
    // endedCount counts failed items along with done ones, so all four have ended and the overall
    // percent is 100.
    EXPECT_EQ(queue.endedCount(), 4);
    EXPECT_EQ(queue.overallPercent(), 100);
    // Done items leave no pieces behind.
    EXPECT_FALSE(QFileInfo::exists(queue.piecesFolder(items.at(0))));
    EXPECT_FALSE(QFileInfo::exists(queue.piecesFolder(items.at(3))));

    // The file keeps the two failed items, to be retried after a restart.
    queue.flush();
    // The saved file holds the failed items 1 and 2 in order; the second keeps its cause.
    const std::optional<QList<QueueItem>> saved = queueFromJson(readFile(queueFilePath(world.folders())));
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->size(), 2);
    EXPECT_EQ(saved->at(0).itemId, items.at(1).itemId);
    EXPECT_EQ(saved->at(1).cause, Key::Queue_VariantNotOffered);

    // Retry failed runs only those again.
    idle = false;
    startOrder.clear();
    // Only the failed items run again, at their old indices 1 and 2. Item 1 fails again while done
    // item 0 stays as it was.
    queue.retryFailed();
    ASSERT_TRUE(waitUntil([&] { return idle; }, 120000));
    EXPECT_EQ(startOrder, (QList<int>{1, 2}));
    EXPECT_EQ(items.at(1).state, QueueItemState::Failed);
    EXPECT_EQ(items.at(0).state, QueueItemState::Done);
}

// The queue waits while another download runs, and a canceled item ends as canceled while the
// rest go on.
// Each item asks how the command lines suit the extractor when it starts: the tools are found
// after the window shows, so an item queued before then still runs with what they ask for.
TEST(DownloadQueue, EachItemRunsWithTheExtractorOptionsOfItsStart)
{
    DownloadWorld world;
    const QString app = world.folders().applicationFolder;
    const QString log = world.root() + u"arguments.log"_qs;
    // The real extractor is renamed. A script under its old name logs its arguments and then runs
    // the real one with them unchanged, so every command line the queue issues is recorded.
    ASSERT_TRUE(QFile::rename(app + u"veraved.e32"_qs, app + u"inner.e32"_qs));
    writeFile(app + u"veraved.e32"_qs, "#!/bin/sh\necho \"$*\" >> \"" + QFile::encodeName(log) + "\"\nexec \""
                                           + QFile::encodeName(app) + "inner.e32\" \"$@\"\n");
    ASSERT_EQ(::chmod(QFile::encodeName(app + u"veraved.e32"_qs).constData(), 0700), 0);

    DownloadQueue queue(placesOf(world));
    ExtractorOptions current;
    // The queue calls this for each item as it starts, so changing current between adds changes
    // only the later item's command lines.
    queue.CurrentExtractorOptions = [&current] { return current; };
    bool idle = false;
    queue.OnIdle = [&](DownloadQueue *) { idle = true; };
    for (const bool useNode : {false, true}) {
        SCOPED_TRACE(useNode);
        current.useNodeRuntime = useNode;
        QFile::remove(log);
        idle = false;
        queue.add({item(u"TypicalVid1"_qs, u"MP4 360p"_qs, world.downloadFolder())});
        ASSERT_TRUE(waitUntil([&] { return idle; }, 120000));
        EXPECT_EQ(queue.items().last().state, QueueItemState::Done);
        const QList<QByteArray> runs = readFile(log).trimmed().split('\n');
        ASSERT_EQ(runs.size(), 2); // the probe and the download
        for (const QByteArray &run : runs)
            EXPECT_EQ(run.endsWith(" --js-runtimes node"), useNode) << run.constData();
    }
}

TEST(DownloadQueue, WaitsForTheOtherDownloadAndCancelsItems)
{
    DownloadWorld world;
    world.setExtractor({QString(), 40, 50});
    DownloadQueue queue(placesOf(world));
    bool otherRunning = true;
    bool idle = false;
    // While MayStart returns false, the queue keeps its items Waiting; the 300 ms check shows it
    // never got busy.
    queue.MayStart = [&] { return !otherRunning; };
    queue.OnIdle = [&](DownloadQueue *) { idle = true; };
    const QString folder = world.downloadFolder();
    queue.add({item(u"TypicalVid1"_qs, u"MP4 360p"_qs, folder), item(u"TypicalVid1"_qs, u"MP4 360p"_qs, folder),
               item(u"TypicalVid1"_qs, u"MP4 360p"_qs, folder)});
    EXPECT_FALSE(waitUntil([&] { return queue.busy(); }, 300));
    EXPECT_EQ(queue.items().at(0).state, QueueItemState::Waiting);

    otherRunning = false;
    // resume is called after the other download ends, so the queue asks MayStart again and starts.
    queue.resume();
    ASSERT_TRUE(waitUntil([&] { return queue.items().at(0).state == QueueItemState::Downloading
                                       && queue.items().at(0).percent > 0; }, 60000));
    EXPECT_TRUE(QFileInfo(queue.piecesFolder(queue.items().at(0))).isDir());
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(queue.piecesFolder(queue.items().at(0))).constData(), &status), 0);
    // The pieces folder is created with mode 0700, owner access only.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // Cancels waiting item 1 first, then running item 0; item 2 must still run to Done.
    queue.cancelItem(1);
    queue.cancelItem(0);
    ASSERT_TRUE(waitUntil([&] { return idle; }, 120000));
    EXPECT_EQ(queue.items().at(0).state, QueueItemState::Canceled);
    EXPECT_EQ(queue.items().at(1).state, QueueItemState::Canceled);
    EXPECT_EQ(queue.items().at(2).state, QueueItemState::Done);
    // A canceled item's pieces folder is removed, and only the one done item's file lands in the
    // download folder.
    EXPECT_FALSE(QFileInfo::exists(queue.piecesFolder(queue.items().at(0))));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

// A failed download leaves the item's pieces under the extractor's own names in the item's
// folder, where the next run finds them; a done item's folder goes.
TEST(DownloadQueue, FailedItemKeepsItsPiecesForTheNextRun)
{
    DownloadWorld world;
    // With this extractor setting the item fails with the Forbidden cause, but its piece stays
    // under the extractor's own name.
    world.setExtractor({u"error"_qs});
    DownloadQueue queue(placesOf(world));
    bool idle = false;
    queue.OnIdle = [&](DownloadQueue *) { idle = true; };
    queue.add({item(u"TypicalVid1"_qs, u"MP4 360p"_qs, world.downloadFolder())});
    ASSERT_TRUE(waitUntil([&] { return idle; }, 60000));
    const QueueItem failed = queue.items().at(0);
    EXPECT_EQ(failed.state, QueueItemState::Failed);
    EXPECT_EQ(failed.cause, Key::Str_FailureCause_Forbidden);
    EXPECT_EQ(QDir(queue.piecesFolder(failed)).entryList(QDir::Files), QStringList{u"media-019.f18.mp4"_qs});

    // Back to the default extractor: the retry finishes the item and its pieces folder goes.
    world.setExtractor({});
    idle = false;
    queue.retryFailed();
    ASSERT_TRUE(waitUntil([&] { return idle; }, 60000));
    EXPECT_EQ(queue.items().at(0).state, QueueItemState::Done);
    EXPECT_FALSE(QFileInfo::exists(queue.piecesFolder(failed)));
}

// Items restored at start are saved but run only when continued; discarded ones are gone.
TEST(DownloadQueue, HeldItemsRunOnlyWhenContinued)
{
    DownloadWorld world;
    const QString folder = world.downloadFolder();
    // A restored item keeps the id it was saved with, as one read from the queue file would.
    QueueItem restored = item(u"TypicalVid1"_qs, u"MP4 360p"_qs, folder);
    restored.itemId = QueueItem::newItemId();
    {
        DownloadQueue queue(placesOf(world));
        // hold keeps the item in the queue and in its file without running it. The added MP3 item
        // runs and ends Done, so only the held one is saved.
        queue.hold({restored});
        queue.add({item(u"TypicalVid1"_qs, u"MP3 128k"_qs, folder)});
        bool idle = false;
        queue.OnIdle = [&](DownloadQueue *) { idle = true; };
        ASSERT_TRUE(waitUntil([&] { return idle; }, 120000));
        queue.flush();
        const std::optional<QList<QueueItem>> saved = queueFromJson(readFile(queueFilePath(world.folders())));
        ASSERT_TRUE(saved.has_value());
        ASSERT_EQ(saved->size(), 1);
        EXPECT_EQ(saved->at(0).itemId, restored.itemId);
        // discardHeld removes the held item, and the file written afterwards holds an empty list.
        queue.discardHeld();
    }
    const std::optional<QList<QueueItem>> saved = queueFromJson(readFile(queueFilePath(world.folders())));
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(saved->isEmpty());
    // Only the MP3 item produced a file; the held MP4 never ran.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"Title TypicalVid1 (128k).mp3"_qs});
}

} // namespace
