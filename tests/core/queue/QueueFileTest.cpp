/*
 * Tests the queue file: queueToJson and queueFromJson round-trip, the entries the reader drops,
 * and the text it refuses outright. It also tests QueueWriter saving in the background, including
 * a writer process killed at seeded moments. Only unfinished items survive a round trip. Running
 * states come back as Waiting, and Failed stays Failed with its cause. queueFromJson returns no
 * value for text that is not a queue file, and drops single entries that fail its checks.
 */
#include "queue/QueueFile.h"
#include "queue/QueueWriter.h"

#include "support/TestFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Each item gets a fresh id, so items never collide, with a fixed label and an absolute folder.
QueueItem item(const QString &videoId, QueueItemState state = QueueItemState::Waiting)
{
    QueueItem made;
    made.itemId = QueueItem::newItemId();
    made.videoId = videoId;
    made.title = u"Title of "_qs + videoId;
    made.variantLabel = u" MP4 720p HD"_qs;
    made.folder = u"/home/user/Downloads/Road trips/"_qs;
    made.state = state;
    return made;
}

TEST(QueueFile, KeepsTheUnfinishedItemsAndBringsRunningOnesBackWaiting)
{
    QList<QueueItem> items = {item(u"AAAAAAAAAAA"_qs), item(u"BBBBBBBBBBB"_qs, QueueItemState::Downloading),
                              item(u"CCCCCCCCCCC"_qs, QueueItemState::Done), item(u"DDDDDDDDDDD"_qs, QueueItemState::Failed),
                              item(u"EEEEEEEEEEE"_qs, QueueItemState::Canceled), item(u"FFFFFFFFFFF"_qs, QueueItemState::Assembling)};
    items[3].cause = u"variant not offered"_qs;
    items[0].intoHistory = true;
    const std::optional<QList<QueueItem>> read = queueFromJson(queueToJson(items));
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 4);
    // Done (index 2) and Canceled (index 4) are dropped; Downloading and Assembling come back as
    // Waiting.
    const int expected[] = {0, 1, 3, 5};
    for (int i = 0; i < 4; ++i) {
        const QueueItem &original = items.at(expected[i]);
        const QueueItem &back = read->at(i);
        EXPECT_EQ(back.itemId, original.itemId);
        EXPECT_EQ(back.videoId, original.videoId);
        EXPECT_EQ(back.title, original.title);
        EXPECT_EQ(back.variantLabel, original.variantLabel);
        EXPECT_EQ(back.folder, original.folder);
        EXPECT_EQ(back.intoHistory, original.intoHistory);
        EXPECT_EQ(back.state, original.state == QueueItemState::Failed ? QueueItemState::Failed : QueueItemState::Waiting);
        EXPECT_EQ(back.cause, original.cause);
    }
}

TEST(QueueFile, DropsItemsThatAreNotSaneAndRefusesWhatIsNoQueueFile)
{
    const QString id = QueueItem::newItemId();
    // Entries, in order: a good one, a duplicate of its id, an id shaped like a path, a too-short
    // video id, an unknown variant, a relative folder, and a lowercase variant. Then two entries
    // that are not objects. Only the first and the lowercase one survive, with the label
    // normalized.
    const QByteArray json = (u"{\"items\": ["
                             "{\"item\": \""_qs + id + u"\", \"video\": \"AAAAAAAAAAA\", \"variant\": \"MP4 720p HD\", \"folder\": \"/d/\"},"
                             "{\"item\": \""_qs + id + u"\", \"video\": \"BBBBBBBBBBB\", \"variant\": \"MP4 720p HD\", \"folder\": \"/d/\"},"
                             "{\"item\": \"../../x\", \"video\": \"CCCCCCCCCCC\", \"variant\": \"MP4 720p HD\", \"folder\": \"/d/\"},"
                             "{\"item\": \""_qs + QueueItem::newItemId() + u"\", \"video\": \"short\", \"variant\": \"MP4 720p HD\", \"folder\": \"/d/\"},"
                             "{\"item\": \""_qs + QueueItem::newItemId() + u"\", \"video\": \"DDDDDDDDDDD\", \"variant\": \"MP4 721p\", \"folder\": \"/d/\"},"
                             "{\"item\": \""_qs + QueueItem::newItemId() + u"\", \"video\": \"EEEEEEEEEEE\", \"variant\": \"MP3 128k\", \"folder\": \"relative/\"},"
                             "{\"item\": \""_qs + QueueItem::newItemId() + u"\", \"video\": \"FFFFFFFFFFF\", \"variant\": \"mp3 128k\", \"folder\": \"/d/\"},"
                             "7, null]}"_qs).toUtf8();
    const std::optional<QList<QueueItem>> read = queueFromJson(json);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 2);
    EXPECT_EQ(read->at(0).videoId, u"AAAAAAAAAAA"_qs);
    EXPECT_EQ(read->at(0).variantLabel, u" MP4 720p HD"_qs);
    EXPECT_EQ(read->at(1).videoId, u"FFFFFFFFFFF"_qs);
    EXPECT_EQ(read->at(1).variantLabel, u" MP3 128k"_qs);

    const QByteArray whole = queueToJson({item(u"AAAAAAAAAAA"_qs)});
    // Truncated JSON, empty text, a bare array and an object without items are all refused.
    for (const QByteArray &text : {whole.left(whole.size() - 3), QByteArray(), QByteArray("[]"), QByteArray("{}")})
        EXPECT_FALSE(queueFromJson(text).has_value()) << text.constData();
}

// The queue's writer killed at seeded moments while it saves state after state: the file always
// parses and holds each of the 40 items exactly once.
TEST(QueueFile, KilledWriterLeavesEveryItemOnceInAFileThatParses)
{
    TestFolders world;
    const QString path = world.root() + u"Queue.json"_qs;
    // A fixed seed makes the kill moments the same on every run.
    QRandomGenerator random(27);
    QSet<QString> contents;
    for (int round = 0; round < 30; ++round) {
        QProcess writer;
        // The writer program is started in queue mode on the path; waiting for its first output
        // makes sure it is running before the sleep and kill.
        writer.start(QStringLiteral(STORE_WRITER), {u"queue"_qs, path});
        ASSERT_TRUE(writer.waitForReadyRead(20000)) << "the writer never began";
        // Every fifth round kills at once; the others wait up to 30 ms.
        QThread::usleep(round % 5 == 0 ? 0 : random.bounded(30000));
        writer.kill();
        writer.waitForFinished();

        const QByteArray bytes = readFile(path);
        // Hashing each file's bytes shows later whether the kills caught more than one saved
        // state.
        contents.insert(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
        const std::optional<QList<QueueItem>> read = queueFromJson(bytes);
        ASSERT_TRUE(read.has_value()) << round << ": " << bytes.right(80).constData();
        QSet<QString> ids;
        for (const QueueItem &item : *read)
            ids.insert(item.itemId);
        EXPECT_EQ(read->size(), 40) << round;
        EXPECT_EQ(ids.size(), 40) << round;
        // The last item's id, index 39 written as 32 hex digits with leading zeros, must be there.
        EXPECT_TRUE(ids.contains(QStringLiteral("%1").arg(39, 32, 16, QLatin1Char('0'))));
    }
    EXPECT_GT(contents.size(), 1) << "every kill found the same state: the writer did not get to write";
}

// Saving never waits for the disk: the writer's thread takes the newest content.
TEST(QueueFile, WriterKeepsTheNewestOfManyQuickSaves)
{
    TestFolders world;
    // The subfolder does not exist yet, and the read below must still find the file in it.
    const QString path = world.root() + u"sub/Queue.json"_qs;
    QList<QueueItem> items;
    {
        QueueWriter writer(path);
        for (int i = 0; i < 200; ++i) {
            items.append(item(u"Video"_qs + QString::number(i).rightJustified(6, u'0')));
            // 200 saves in quick succession. Once the writer is destroyed at the end of the block,
            // the file holds all 200 items, so the newest save was written.
            writer.save(items);
        }
    }
    const std::optional<QList<QueueItem>> read = queueFromJson(readFile(path));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size(), 200);
}

} // namespace
