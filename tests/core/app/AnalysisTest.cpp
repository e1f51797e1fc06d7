/*
 * Runs whole analyses against a fake extractor script and a loopback HTTP server, each test in its
 * own TestFolders tree. The tests cover page parsing into title, duration and views; variant rows;
 * and thumbnails cached at 320 x 180. They also cover failures reported in the outcome, stopping
 * and killing, the time limit, restarts, and the second site's direct download job. After each run
 * the cache folder must be empty.
 */
#include "app/Analysis.h"

#include "history/ThumbnailCache.h"
#include "devsupport/LoopbackHttpServer.h"
#include "history/Thumbnail.h"
#include "settings/LanguageKeys.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <optional>

#include <csignal>

namespace {

// A colour gradient, so the JPEG decodes to a real picture of the given size. Red runs from 0 up
// to 254 at x = 1279 for width 1280, because of integer division.
QByteArray pictureJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / width, y * 255 / height, 90));
    return encodeJpeg(image);
}

// Lists only file names, hidden ones included, so a leftover temporary file is counted.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// One analysis in a world of its own: the fake extractor behind the application folder's
// launcher, a loopback server for the watch page and the thumbnails.
class AnalysisWorld : public ::testing::Test {
protected:
    // The page carries an escaped title, 3725 seconds of length, a view count and the thumbnail
    // address; the thumbnail itself is served at 1280 x 720.
    void SetUp() override
    {
        useExtractor("#!/bin/sh\nexec \"" FAKE_EXTRACTOR "\" \"$@\"\n");
        server.route("/watch", {200, "<meta name=\"title\" content=\"Fish &amp; Chips\">\n"
                                     "\"videoDetails\":{\"lengthSeconds\":\"3725\"}\n"
                                     "<meta itemprop=\"interactionCount\" content=\"1234567\">\n"
                                     "https://i.ytimg.com/vi/TypicalVid1/maxresdefault.jpg\n"});
        server.route("/vi/TypicalVid1/maxresdefault.jpg", {200, pictureJpeg(1280, 720)});
        sites = SiteAddresses::standard();
        sites.watchBase = server.base();
        sites.imageBase = server.base();
    }

    // Can be called again during a test to replace the script. ExtractorPath reads the member on
    // each call, so the new script is the one run.
    void useExtractor(const QByteArray &script)
    {
        extractor = world.folders().applicationFolder + u"veraved.e32"_qs;
        writeFile(extractor, script);
        QFile::setPermissions(extractor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    std::unique_ptr<Analysis> analysis()
    {
        auto made = std::make_unique<Analysis>(world.folders(), sites);
        // Wraps each text key in angle brackets, so checks can see which key was used, as in
        // "<Str_SearchingVideos>".
        made->Text = [](const QString &key) { return u"<"_qs + key + u">"_qs; };
        made->ExtractorPath = [this] { return extractor; };
        made->OnStatus = [this](Analysis *, const QString &status) { statuses << status; };
        made->OnFinished = [this](Analysis *, const AnalysisOutcome &ended) { outcomes << ended; };
        return made;
    }

    // Runs the event loop for up to 20 s until the analysis is no longer running.
    bool ends(const Analysis &running) { return waitUntil([&] { return !running.IsRunning(); }, 20000); }

    TestFolders world;
    LoopbackHttpServer server;
    SiteAddresses sites;
    QString extractor;
    QStringList statuses;
    QList<AnalysisOutcome> outcomes;
};

TEST_F(AnalysisWorld, PageFormatsAndThumbnailBecomeVariantRows)
{
    auto running = analysis();
    running->LanguageCode = u"en"_qs;
    running->Start({VideoRef::kMainService, u"TypicalVid1"_qs});
    EXPECT_TRUE(running->IsRunning());
    EXPECT_TRUE(outcomes.isEmpty()); // nothing is reported from inside Start
    ASSERT_TRUE(ends(*running));
    ASSERT_EQ(outcomes.size(), 1);
    const AnalysisOutcome &outcome = outcomes.first();
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.title, u"Fish & Chips"_qs);
    // 3725 s is 1 h 2 min 5 s, so the duration is "1:02:05".
    EXPECT_EQ(outcome.duration, u"1:02:05"_qs);
    EXPECT_EQ(outcome.views, u"1,234,567"_qs);
    // The page has no date, so the date field holds the keyed error text.
    EXPECT_EQ(outcome.date, u"<Str_ErrorInfoFechaVideo>"_qs);
    EXPECT_EQ(outcome.rows.size(), 26);
    EXPECT_EQ(statuses, QStringList{u"<Str_SearchingVideos>"_qs});
    // The last request made was the thumbnail download.
    EXPECT_TRUE(server.lastRequestHead().startsWith("GET /vi/TypicalVid1/maxresdefault.jpg"));
    // The page copy is gone; the thumbnail stands fitted to 320 x 180 and nothing else is left.
    EXPECT_TRUE(filesIn(world.folders().cacheFolder).isEmpty());
    EXPECT_EQ(filesIn(world.folders().thumbnailFolder), QStringList{u"TypicalVid1.jpg"_qs});
    EXPECT_EQ(QImage::fromData(readFile(cachedThumbnailPath(world.folders(), u"TypicalVid1"_qs))).size(), QSize(320, 180));
}

TEST_F(AnalysisWorld, FailedPiecesEndInTheirOutcome)
{
    const struct {
        const char *name;
        QString id;
        QString watchBase;
        bool success;
        QString title;
    } cases[] = {
        {"page unreachable, demo title kept", Analysis::kDemoVideoId, u"http://127.0.0.1:1"_qs, true,
         u"La Patagonia - Chile"_qs},
        {"page unreachable", u"TypicalVid1"_qs, u"http://127.0.0.1:1"_qs, true, u"Video TypicalVid1"_qs},
        {"extractor prints nothing", u"emptyoutput"_qs, QString(), false, u"Fish & Chips"_qs},
        {"extractor fails", u"failing"_qs, QString(), false, u"Fish & Chips"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        // An empty watchBase keeps the loopback server; the line after the checks restores it for
        // the next case.
        if (!c.watchBase.isEmpty())
            sites.watchBase = c.watchBase;
        auto running = analysis();
        running->Start({VideoRef::kMainService, c.id});
        ASSERT_TRUE(ends(*running));
        ASSERT_EQ(outcomes.size(), 1);
        EXPECT_EQ(outcomes.first().success, c.success);
        EXPECT_EQ(outcomes.first().title, c.title);
        EXPECT_TRUE(filesIn(world.folders().cacheFolder).isEmpty());
        sites.watchBase = server.base();
    }
    // The demo video's thumbnail is not on the server: no file stands for it.
    EXPECT_FALSE(QFileInfo::exists(cachedThumbnailPath(world.folders(), Analysis::kDemoVideoId)));
}

TEST_F(AnalysisWorld, ThumbnailThatDoesNotDecodeIsNotKept)
{
    // A body that is not an image leaves the analysis successful and nothing in the thumbnail
    // folder.
    server.route("/vi/TypicalVid1/maxresdefault.jpg", {200, "<html>not a picture</html>"});
    auto running = analysis();
    running->Start({VideoRef::kMainService, u"TypicalVid1"_qs});
    ASSERT_TRUE(ends(*running));
    EXPECT_TRUE(outcomes.first().success);
    EXPECT_TRUE(filesIn(world.folders().thumbnailFolder).isEmpty());
}

// The server announces and sends only part of the picture: it is never kept as the thumbnail.
TEST_F(AnalysisWorld, TruncatedThumbnailIsNotKept)
{
    const QByteArray picture = pictureJpeg(1280, 720);
    // Two thirds of the JPEG. The outcome lists no write failure, so a dropped picture is not
    // reported as a failed write.
    server.route("/vi/TypicalVid1/maxresdefault.jpg", {200, picture.left(picture.size() * 2 / 3)});
    auto running = analysis();
    running->Start({VideoRef::kMainService, u"TypicalVid1"_qs});
    ASSERT_TRUE(ends(*running));
    EXPECT_TRUE(outcomes.first().success);
    EXPECT_TRUE(outcomes.first().writeFailures.isEmpty());
    EXPECT_TRUE(filesIn(world.folders().thumbnailFolder).isEmpty());
}

TEST_F(AnalysisWorld, ThumbnailThatCannotBeWrittenIsReported)
{
    // The folder path ends with a separator, so chop(1) gives the folder's own path. A file there
    // keeps the folder from being made. The failure is reported with the path and a reason, and
    // the image is never requested.
    QString blocked = world.folders().thumbnailFolder;
    blocked.chop(1);
    writeFile(blocked, "a file where the folder belongs");
    auto running = analysis();
    running->Start({VideoRef::kMainService, u"TypicalVid1"_qs});
    ASSERT_TRUE(ends(*running));
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_TRUE(outcomes.first().success);
    ASSERT_EQ(outcomes.first().writeFailures.size(), 1);
    EXPECT_EQ(outcomes.first().writeFailures.first().path, cachedThumbnailPath(world.folders(), u"TypicalVid1"_qs));
    EXPECT_FALSE(outcomes.first().writeFailures.first().reason.isEmpty());
    EXPECT_EQ(server.requests("/vi/TypicalVid1/maxresdefault.jpg"), 0);
}

TEST_F(AnalysisWorld, CachedThumbnailIsNotFetchedAgain)
{
    // A picture already at the cached path means no request is made for the thumbnail.
    writeFile(cachedThumbnailPath(world.folders(), u"TypicalVid1"_qs), pictureJpeg(320, 180));
    auto running = analysis();
    running->Start({VideoRef::kMainService, u"TypicalVid1"_qs});
    ASSERT_TRUE(ends(*running));
    EXPECT_EQ(server.requests("/vi/TypicalVid1/maxresdefault.jpg"), 0);
}

TEST_F(AnalysisWorld, StopEndsASilentFetchAndAHangingExtractorAtOnce)
{
    // The server never answers this route. Stop must end the analysis synchronously: right after
    // it returns, nothing is running and the cache is empty.
    server.route("/watch", HttpRoute{.silent = true});
    auto running = analysis();
    running->Start({VideoRef::kMainService, u"TypicalVid1"_qs});
    ASSERT_TRUE(waitUntil([&] { return server.requests("/watch") > 0; }, 5000));
    running->Stop();
    EXPECT_FALSE(running->IsRunning());
    EXPECT_TRUE(filesIn(world.folders().cacheFolder).isEmpty());

    // An extractor that never ends is killed with its whole group.
    const QString pidFile = world.root() + u"extractor.pid"_qs;
    // $$ is the shell's pid, and exec keeps that pid for sleep. kill(pid, 0) failing means the
    // process is gone and has been collected.
    useExtractor("#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 300\n");
    server.route("/watch", {200, "<meta name=\"title\" content=\"Fish\">\n"});
    running = analysis();
    running->Start({VideoRef::kMainService, u"TypicalVid1"_qs});
    ASSERT_TRUE(waitUntil([&] { return readFile(pidFile).trimmed().toInt() > 0; }, 10000));
    const pid_t pid = readFile(pidFile).trimmed().toInt();
    running->Stop();
    EXPECT_NE(::kill(pid, 0), 0); // killed and collected
    // The condition is never true, so this only runs the event loop for 100 ms, letting any queued
    // report arrive.
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(outcomes.isEmpty()); // a stopped analysis reports nothing
}

TEST_F(AnalysisWorld, TimeLimitEndsAnAnalysisAsFailed)
{
    // The extractor sleeps far past the 300 ms limit, so the analysis ends with one failed
    // outcome.
    useExtractor("#!/bin/sh\nexec sleep 300\n");
    auto running = analysis();
    running->TimeLimitMs = 300;
    running->Start({VideoRef::kMainService, u"TypicalVid1"_qs});
    ASSERT_TRUE(ends(*running));
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_FALSE(outcomes.first().success);
}

TEST_F(AnalysisWorld, RestartIgnoresThePreviousAnalysisReports)
{
    auto running = analysis();
    running->Start({VideoRef::kMainService, u"failing"_qs});
    // The second Start comes right after the first. Only its outcome may be reported; the 200 ms
    // wait gives a stray report from the first run time to appear.
    running->Start({VideoRef::kMainService, u"TypicalVid1"_qs});
    ASSERT_TRUE(ends(*running));
    waitUntil([] { return false; }, 200);
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_EQ(outcomes.first().ref.id, u"TypicalVid1"_qs);
    EXPECT_TRUE(outcomes.first().success);
}

TEST_F(AnalysisWorld, SecondSitePageGivesTheDirectJob)
{
    sites.secondSiteBase = server.base();
    // A tab-indented title containing "&quest;" and a media address with a query. The expected
    // file name has '/', ':' and '?' replaced by '_', and the page is requested twice.
    server.route("/video123/x", {200, "\thtml5player.setVideoTitle('A/B: C&quest;');\n"
                                      "  html5player.setVideoUrlHigh('https://media.example/file.mp4?e=1');\n"});
    auto running = analysis();
    running->DownloadFolder = u"/downloads/"_qs;
    running->Start({VideoRef::kSecondSite, u"video123/x"_qs});
    ASSERT_TRUE(ends(*running));
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_TRUE(outcomes.first().success);
    EXPECT_EQ(outcomes.first().title, u"A/B: C?"_qs);
    ASSERT_TRUE(outcomes.first().directJob);
    const DirectDownloadJob &job = *outcomes.first().directJob;
    EXPECT_EQ(job.fileName, u"A_B_ C_.mp4"_qs);
    EXPECT_EQ(job.downloadFolder, u"/downloads/"_qs);
    EXPECT_EQ(job.mediaUrl, u"https://media.example/file.mp4?e=1"_qs);
    EXPECT_EQ(job.videoId, u"video123/x"_qs);
    EXPECT_EQ(job.sourceTag, VideoRef::kSecondSite);
    EXPECT_EQ(server.requests("/video123/x"), 2);
    EXPECT_TRUE(filesIn(world.folders().cacheFolder).isEmpty());
}

TEST_F(AnalysisWorld, SecondSitePageWithARefusedFileFails)
{
    sites.secondSiteBase = server.base();
    // A media address ending in ".desktop" is refused: the analysis fails and gives no job.
    server.route("/video5/x", {200, "html5player.setVideoTitle('Clip');\n"
                                    "html5player.setVideoUrlHigh('https://media.example/run.desktop');\n"});
    auto running = analysis();
    running->Start({VideoRef::kSecondSite, u"video5/x"_qs});
    ASSERT_TRUE(ends(*running));
    ASSERT_EQ(outcomes.size(), 1);
    EXPECT_FALSE(outcomes.first().success);
    EXPECT_FALSE(outcomes.first().directJob);
}

TEST_F(AnalysisWorld, StoppedSecondSiteAnalysisLeavesNoPageCopy)
{
    sites.secondSiteBase = server.base();
    // 200000 bytes in 1024-byte pieces 50 ms apart take about 196 pieces, or 9.8 s. The test waits
    // until a page copy appears in the cache, then stops. That copy must be removed, and no
    // outcome may follow.
    server.route("/video6/x", {200, QByteArray(200000, 'x'), true, 1024, 50});
    auto running = analysis();
    running->Start({VideoRef::kSecondSite, u"video6/x"_qs});
    ASSERT_TRUE(waitUntil([&] { return !filesIn(world.folders().cacheFolder).isEmpty(); }));
    running->Stop();
    EXPECT_FALSE(running->IsRunning());
    EXPECT_TRUE(filesIn(world.folders().cacheFolder).isEmpty());
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(outcomes.isEmpty());
}

} // namespace
