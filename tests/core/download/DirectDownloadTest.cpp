/*
 * Checks DirectDownload, which fetches a video address and an optional audio address over HTTP
 * into two given files, against a loopback HTTP server with routes set up per test. Reports takes
 * over the transfers' three callbacks and records every progress pair and every waiting or end
 * event in order. Each test calls Start, waits up to 20 seconds for an end event, then compares
 * the log, the written files, the public flags and what the server received. The failure paths
 * share one parameterized test, and the last test checks the address and extension rules without
 * running any transfer.
 */
#include "download/DirectDownload.h"

#include "devsupport/LoopbackHttpServer.h"
#include "support/TestFolders.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Builds a repeatable body so a written file can be compared byte for byte: byte i is i*7 mod 251,
// so byte 40 is 280 mod 251 = 29. The period of 251 does not divide power-of-two chunk sizes such
// as 16384, so a chunk written at the wrong offset changes the bytes.
QByteArray mediaBody(qsizetype size)
{
    QByteArray body(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        body[i] = char(i * 7 % 251);
    return body;
}

// Everything the transfers report, in order.
struct Reports {
    // Overwrites whatever callbacks the transfers held; each lambda captures this, so a Reports
    // must stay where it was built while the transfers can still call back.
    explicit Reports(DirectDownload &transfers)
    {
        transfers.OnProgress = [this](qint64 total, qint64 readed) { progress.append({total, readed}); };
        transfers.OnWaitingForAudio = [this] { log << u"waiting"_qs; };
        transfers.OnEnded = [this](bool failed) { log << (failed ? u"failed"_qs : u"ended"_qs); };
    }
    // Returns waitUntil's result, so false means neither end word was logged within 20000 ms.
    bool waitForEnd()
    {
        return waitUntil([this] { return log.contains(u"failed"_qs) || log.contains(u"ended"_qs); }, 20000);
    }

    // Each entry is the (total, readed) pair of one OnProgress call, in arrival order.
    QList<QPair<qint64, qint64>> progress;
    QStringList log;
};

// Members initialise in declaration order, so world exists before videoFile and audioFile read its
// cache folder, and SetUp creates that folder before each test body runs.
class DirectDownloadTest : public ::testing::Test {
protected:
    TestFolders world;
    LoopbackHttpServer server;
    QString videoFile = world.folders().cacheFolder + u"Video.mp4"_qs;
    QString audioFile = world.folders().cacheFolder + u"Audio.mp4"_qs;

    void SetUp() override { ensurePrivateFolder(world.folders().cacheFolder); }
};

TEST_F(DirectDownloadTest, VideoArrivesWithProgressOnce)
{
    const QByteArray body = mediaBody(300 * 1024);
    server.route("/media/clip.mp4", {200, body, true, 16 * 1024, 2});
    DirectDownload transfers;
    Reports reports(transfers);
    // An empty audio address starts only the video transfer, so the log must hold a single "ended"
    // with no "waiting", and no audio file may appear; the query string is not part of the route's
    // path.
    ASSERT_TRUE(transfers.Start(server.url(u"/media/clip.mp4?e=1"_qs), QString(), videoFile, audioFile));
    EXPECT_TRUE(transfers.IsRunning());
    ASSERT_TRUE(reports.waitForEnd());
    EXPECT_EQ(reports.log, QStringList{u"ended"_qs});
    EXPECT_FALSE(transfers.IsRunning());
    EXPECT_EQ(readFile(videoFile), body);
    EXPECT_FALSE(QFileInfo::exists(audioFile));
    // The last report must be (size, size), and the bytes read must rise strictly from one report
    // to the next, so no report is repeated.
    ASSERT_GE(reports.progress.size(), 1);
    EXPECT_EQ(reports.progress.last(), (QPair<qint64, qint64>{body.size(), body.size()}));
    for (qsizetype i = 1; i < reports.progress.size(); ++i)
        EXPECT_GT(reports.progress[i].second, reports.progress[i - 1].second);
    EXPECT_TRUE(server.lastRequestHead().contains("User-Agent: Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)"));
    EXPECT_TRUE(transfers.DescargaTerminada);
    EXPECT_TRUE(transfers.DescargaTerminada2);
    EXPECT_FALSE(transfers.ErrorDownload);
}

// The getter reports every 2050 bytes; the owner hears only the latest report of each turn of its
// event loop, and the last one before the end.
TEST_F(DirectDownloadTest, AFastTransferReportsOncePerTurnOfTheEventLoop)
{
    const QByteArray body = mediaBody(8 * 1024 * 1024);
    server.route("/media/clip.mp4", {200, body, true, 1024 * 1024, 0});
    DirectDownload transfers;
    Reports reports(transfers);
    // Replaces the OnEnded set by Reports so the number of progress reports at the moment of the
    // end is logged next to it; the check on that number proves no report came after the end.
    transfers.OnEnded = [&reports](bool failed) {
        reports.log << (failed ? u"failed"_qs : u"ended"_qs);
        reports.log << QString::number(reports.progress.size());
    };
    ASSERT_TRUE(transfers.Start(server.url(u"/media/clip.mp4"_qs), QString(), videoFile, audioFile));
    ASSERT_TRUE(reports.waitForEnd());
    ASSERT_EQ(reports.log.first(), u"ended"_qs);
    EXPECT_EQ(reports.log.last().toLongLong(), reports.progress.size()) << "no report after the end";
    ASSERT_GE(reports.progress.size(), 1);
    // 8 MiB is 8388608 bytes; 8388608 / 2050 = 4091 possible getter reports, and / 10 leaves at
    // most 409 reports reaching the owner.
    EXPECT_LE(reports.progress.size(), body.size() / 2050 / 10);
    EXPECT_EQ(reports.progress.last(), (QPair<qint64, qint64>{body.size(), body.size()}));
    for (qsizetype i = 1; i < reports.progress.size(); ++i)
        EXPECT_GT(reports.progress[i].second, reports.progress[i - 1].second);
}

// With unreachable set, the test ignores the route and aims at port 1 on the loopback address,
// where no server listens.
struct FailureCase {
    const char *name;
    HttpRoute route;
    bool unreachable = false;
};

// Cases print as their names in test listings.
void PrintTo(const FailureCase &row, std::ostream *out)
{
    *out << row.name;
}

class DirectDownloadFailure : public DirectDownloadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DirectDownloadFailure, IsReportedAsFailedOnce)
{
    server.route("/clip.mp4", GetParam().route);
    DirectDownload transfers;
    // Shortens the getter's stall limit so the "stalled" case ends inside the 20 second wait.
    transfers.HTTPGet1.StallTimeout = 1;
    Reports reports(transfers);
    const QString url = GetParam().unreachable ? u"http://127.0.0.1:1/clip.mp4"_qs : server.url(u"/clip.mp4"_qs);
    ASSERT_TRUE(transfers.Start(url, QString(), videoFile, audioFile));
    ASSERT_TRUE(reports.waitForEnd());
    EXPECT_EQ(reports.log, QStringList{u"failed"_qs});
    EXPECT_TRUE(transfers.ErrorDownload);
    EXPECT_FALSE(transfers.DescargaTerminada);
}

// The last argument turns each case's name into the test's name, which is why the names use
// underscores; a 200 reply without an announced length is also expected to count as a failure.
INSTANTIATE_TEST_SUITE_P(
    Transfers, DirectDownloadFailure,
    ::testing::Values(FailureCase{"not_found", {404, "<html>gone</html>"}},
                      FailureCase{"dropped_connection", {200, mediaBody(100000), true, 4096, 0, -1, false, {}, 30000}},
                      FailureCase{"stalled", {200, mediaBody(100000), true, 4096, 0, 20000}},
                      FailureCase{"no_length_announced", {200, mediaBody(5000), false}},
                      FailureCase{"unreachable", {}, true}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(DirectDownloadTest, CancelEndsOnceTheTransferHasWoundDown)
{
    server.route("/slow.mp4", {200, mediaBody(2 * 1024 * 1024), true, 2048, 20});
    DirectDownload transfers;
    Reports reports(transfers);
    ASSERT_TRUE(transfers.Start(server.url(u"/slow.mp4"_qs), QString(), videoFile, audioFile));
    // Waits for the first progress report so that Cancel meets a transfer already under way.
    ASSERT_TRUE(waitUntil([&] { return !reports.progress.isEmpty(); }));
    transfers.Cancel();
    // The cancel flag is set at once, but the end is reported only later, as "failed".
    EXPECT_TRUE(transfers.DescargaCancelada);
    ASSERT_TRUE(reports.waitForEnd());
    EXPECT_EQ(reports.log, QStringList{u"failed"_qs});
    // A second Cancel once the getter is idle must log nothing more.
    ASSERT_TRUE(waitUntil([&] { return !transfers.HTTPGet1.IsBusy(); }));
    transfers.Cancel();
    EXPECT_EQ(reports.log.size(), 1);
    // The same transfers can run again afterwards.
    server.route("/quick.mp4", {200, mediaBody(1000)});
    reports.log.clear();
    // Reusing the same object proves that Start clears the cancel flag and the earlier state.
    ASSERT_TRUE(transfers.Start(server.url(u"/quick.mp4"_qs), QString(), videoFile, audioFile));
    ASSERT_TRUE(reports.waitForEnd());
    EXPECT_EQ(reports.log, QStringList{u"ended"_qs});
    EXPECT_FALSE(transfers.DescargaCancelada);
    EXPECT_EQ(readFile(videoFile), mediaBody(1000));
}

TEST_F(DirectDownloadTest, AudioTransferIsAwaitedBeforeTheEnd)
{
    server.route("/v.mp4", {200, mediaBody(4096)});
    server.route("/a.m4a", {200, mediaBody(64 * 1024), true, 2048, 15});
    DirectDownload transfers;
    Reports reports(transfers);
    ASSERT_TRUE(transfers.Start(server.url(u"/v.mp4"_qs), server.url(u"/a.m4a"_qs), videoFile, audioFile));
    // Right after Start the slow audio transfer cannot have finished; the log must show "waiting"
    // before "ended", since the video finishes first.
    EXPECT_FALSE(transfers.DescargaTerminada2);
    ASSERT_TRUE(reports.waitForEnd());
    EXPECT_EQ(reports.log, (QStringList{u"waiting"_qs, u"ended"_qs}));
    EXPECT_EQ(readFile(videoFile), mediaBody(4096));
    EXPECT_EQ(readFile(audioFile), mediaBody(64 * 1024));
}

TEST_F(DirectDownloadTest, FailedAudioAfterFinishedVideoFails)
{
    server.route("/v.mp4", {200, mediaBody(4096)});
    server.route("/a.m4a", {200, mediaBody(64 * 1024), true, 2048, 10, -1, false, {}, 8192});
    DirectDownload transfers;
    Reports reports(transfers);
    ASSERT_TRUE(transfers.Start(server.url(u"/v.mp4"_qs), server.url(u"/a.m4a"_qs), videoFile, audioFile));
    ASSERT_TRUE(reports.waitForEnd());
    // The video finished, but the audio route fails partway, so the end is reported as failed
    // after waiting for it.
    EXPECT_EQ(reports.log, (QStringList{u"waiting"_qs, u"failed"_qs}));
    EXPECT_TRUE(transfers.DescargaTerminada);
    EXPECT_TRUE(transfers.ErrorDownload2);
}

TEST_F(DirectDownloadTest, FailedVideoStillWaitsForTheAudio)
{
    server.route("/a.m4a", {200, mediaBody(32 * 1024), true, 2048, 10});
    DirectDownload transfers;
    Reports reports(transfers);
    // No route exists for /missing.mp4, so the video fails at once, yet the end comes only after
    // the audio has finished.
    ASSERT_TRUE(transfers.Start(server.url(u"/missing.mp4"_qs), server.url(u"/a.m4a"_qs), videoFile, audioFile));
    ASSERT_TRUE(reports.waitForEnd());
    EXPECT_EQ(reports.log, (QStringList{u"waiting"_qs, u"failed"_qs}));
    EXPECT_TRUE(transfers.ErrorDownload);
    EXPECT_TRUE(transfers.DescargaTerminada2);
}

TEST_F(DirectDownloadTest, OnlyHttpAddressesStart)
{
    for (const QString &url : {u"ftp://127.0.0.1/x.mp4"_qs, u"file:///etc/passwd"_qs, u"javascript:alert(1)"_qs,
                               u"/local/file.mp4"_qs, QString()}) {
        DirectDownload transfers;
        EXPECT_FALSE(transfers.Start(url, QString(), videoFile, audioFile)) << qPrintable(url);
    }
    DirectDownload transfers;
    // A bad audio address rejects the whole Start before any request is sent, so the server sees
    // no request for the video path.
    EXPECT_FALSE(transfers.Start(server.url(u"/x.mp4"_qs), u"ftp://127.0.0.1/a.mp4"_qs, videoFile, audioFile));
    EXPECT_FALSE(transfers.IsRunning());
    EXPECT_EQ(server.requests("/x.mp4"), 0);
    // Scheme matching ignores case, and so does the extension check (".MOV"); ".mp4.sh" is
    // refused, so the whole suffix has to match.
    EXPECT_TRUE(DirectDownload::IsFetchableUrl(u"HTTPS://host/x"_qs));
    for (const char *extension : {".mp4", ".webm", ".3gp", ".flv", ".mkv", ".m4v", ".MOV"})
        EXPECT_TRUE(DirectDownload::IsVideoContainerExtension(QString::fromLatin1(extension))) << extension;
    for (const char *extension : {".desktop", ".sh", "", ".mp4.sh", ".exe", ".html"})
        EXPECT_FALSE(DirectDownload::IsVideoContainerExtension(QString::fromLatin1(extension))) << extension;
}

} // namespace
