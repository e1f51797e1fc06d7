// A queue item killed half way continues where it stopped: the real extractor against the tests'
// loopback site, which goes silent after half of the piece; the queue is ended as the program
// would be killed, then continued from its file, and the extractor asks for the rest only.
#include "queue/DownloadQueue.h"

#include "download/JobFiles.h"
#include "platform/AtomicFile.h"
#include "queue/QueueFile.h"
#include "support/DownloadWorld.h"
#include "support/LoopbackSite.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

constexpr int kRunLimitMs = 180000; // the real extractor starts slowly on a loaded machine
constexpr qsizetype kSourceSize = 2 * 1024 * 1024;

TEST(QueueResume, AKilledItemContinuesItsPartlyFetchedPiece)
{
    SKIP_OR_FAIL_UNLESS(!LoopbackSite::extractorPath().isEmpty(), "yt-dlp is not installed");
    LoopbackSite site;
    ASSERT_TRUE(site.started()) << site.error().toStdString();
    DownloadWorld world;
    world.setRealExtractor(world.root() + u"arguments.log"_qs);

    QByteArray source(kSourceSize, Qt::Uninitialized);
    QRandomGenerator random(27);
    for (char &byte : source)
        byte = char(random.bounded(256));
    const QString sourcePath = site.folder() + u"source.mp4"_qs;
    writeFile(sourcePath, source);
    const QJsonObject muxed{{u"format_id"_qs, u"18"_qs}, {u"ext"_qs, u"mp4"_qs}, {u"file"_qs, sourcePath},
                            {u"vcodec"_qs, u"avc1.42001E"_qs}, {u"acodec"_qs, u"mp4a.40.2"_qs},
                            {u"width"_qs, 640}, {u"height"_qs, 360}, {u"stallAfter"_qs, kSourceSize / 2}};
    site.setVideo(u"ResumeVid01"_qs, {{u"title"_qs, u"Resumed"_qs}, {u"formats"_qs, QJsonArray{muxed}}});
    SiteAddresses sites = SiteAddresses::standard();
    sites.watchBase = site.base();
    const DownloadJobPlaces tools = world.places();
    const QueuePlaces places{world.folders(), sites, tools.extractorPath, tools.converterPath, QString()};

    QueueItem item;
    item.itemId = QueueItem::newItemId();
    item.videoId = u"ResumeVid01"_qs;
    item.title = u"Resumed"_qs;
    item.variantLabel = u" MP4 360p"_qs;
    item.folder = world.downloadFolder();
    QString piece;
    {
        DownloadQueue queue(places);
        queue.add({item});
        piece = queue.piecesFolder(queue.items().at(0)) + u"media-019.f18.mp4"_qs;
        ASSERT_TRUE(waitUntil([&] { return fileSize(piece) >= kSourceSize / 4; }, kRunLimitMs))
            << fileSize(piece);
        queue.flush();
    } // the program ends here as if killed: the extractor's process group goes, the piece stays
    const qint64 fetched = fileSize(piece);
    ASSERT_GT(fetched, 0);
    ASSERT_LT(fetched, kSourceSize);

    QByteArray saved;
    ASSERT_TRUE(readWholeFile(queueFilePath(world.folders()), saved));
    const std::optional<QList<QueueItem>> left = queueFromJson(saved);
    ASSERT_TRUE(left.has_value());
    ASSERT_EQ(left->size(), 1);
    EXPECT_EQ(left->at(0).itemId, item.itemId);

    DownloadQueue queue(places);
    bool idle = false;
    queue.OnIdle = [&](DownloadQueue *) { idle = true; };
    queue.hold(*left);
    queue.continueHeld();
    ASSERT_TRUE(waitUntil([&] { return idle; }, kRunLimitMs));
    const QueueItem &done = queue.items().at(0);
    ASSERT_EQ(done.state, QueueItemState::Done) << done.cause.toStdString();
    EXPECT_TRUE(readFile(done.finalPath) == source) << "the finished file differs from the source";
    EXPECT_FALSE(QFileInfo::exists(queue.piecesFolder(done)));

    // The second run asked for the rest from exactly where the kept piece ends.
    bool restAsked = false;
    for (const QString &request : site.requests()) {
        const QStringList fields = request.split(u'\t');
        if (fields.value(0) == u"/media/ResumeVid01/18"_qs
            && fields.value(1).startsWith(u"bytes="_qs + QString::number(fetched) + u'-'))
            restAsked = true;
    }
    EXPECT_TRUE(restAsked) << fetched << "\n" << site.requests().join(u'\n').toStdString();
}

} // namespace
