#include "download/DirectDownload.h"

#include "devsupport/LoopbackHttpServer.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray mediaBody(qsizetype size)
{
    QByteArray body(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        body[i] = char(i * 7 % 251);
    return body;
}

// Everything a job reports, in order.
struct Reports {
    explicit Reports(DirectDownload &job)
    {
        job.OnProgress = [this](qint64 total, qint64 readed) { progress.append({total, readed}); };
        job.OnWaitingForAudio = [this] { log << u"waiting"_qs; };
        job.OnEnded = [this](DirectDownload::Outcome outcome) {
            outcomes << outcome;
            log << u"ended"_qs;
        };
    }
    bool waitForEnd() { return waitUntil([this] { return !outcomes.isEmpty(); }, 20000); }

    QList<QPair<qint64, qint64>> progress;
    QList<DirectDownload::Outcome> outcomes;
    QStringList log;
};

class DirectDownloadTest : public ::testing::Test {
protected:
    TestFolders world;
    LoopbackHttpServer server;
    QString downloads = world.root() + u"Vellora Downloads/"_qs;

    // Every entry of the download folder, hidden ones included.
    QStringList downloadFolderEntries() const
    {
        return QDir(downloads).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                         QDir::Name);
    }
};

TEST_F(DirectDownloadTest, FileArrivesWithProgressUnderItsFinalName)
{
    const QByteArray body = mediaBody(300 * 1024);
    server.route("/media/clip.mp4", {200, body, true, 16 * 1024, 2});
    DirectDownload job;
    Reports reports(job);
    ASSERT_TRUE(job.Start(server.url(u"/media/clip.mp4?e=1"_qs), QString(), downloads, u"A_B_ C_.mp4"_qs));
    EXPECT_EQ(job.FinalPath(), downloads + u"A_B_ C_.mp4"_qs);
    const QFileInfo jobFolder(QDir::cleanPath(job.JobFolder()));
    EXPECT_TRUE(jobFolder.fileName().startsWith(u".vellora-"_qs)) << qPrintable(job.JobFolder());
    EXPECT_EQ(jobFolder.absolutePath() + u'/', downloads);
    ASSERT_TRUE(reports.waitForEnd());

    EXPECT_EQ(reports.outcomes, QList{DirectDownload::Outcome::Done});
    EXPECT_EQ(reports.log, QStringList{u"ended"_qs});
    EXPECT_EQ(readFile(job.FinalPath()), body);
    EXPECT_EQ(downloadFolderEntries(), QStringList{u"A_B_ C_.mp4"_qs});
    ASSERT_GE(reports.progress.size(), 3);
    EXPECT_EQ(reports.progress.last(), (QPair<qint64, qint64>{body.size(), body.size()}));
    for (qsizetype i = 1; i < reports.progress.size(); ++i)
        EXPECT_GT(reports.progress[i].second, reports.progress[i - 1].second);
    EXPECT_TRUE(server.lastRequestHead().contains("User-Agent: Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)"));
    EXPECT_TRUE(job.DescargaTerminada);
    EXPECT_TRUE(job.DescargaTerminada2);
    EXPECT_FALSE(job.ErrorDownload);
}

TEST_F(DirectDownloadTest, NeverReplacesAFileThatTookTheNameMeanwhile)
{
    writeFile(downloads + u"Clip.mp4"_qs, "older");
    server.route("/clip.mp4", {200, mediaBody(64 * 1024), true, 4096, 5});
    DirectDownload job;
    Reports reports(job);
    ASSERT_TRUE(job.Start(server.url(u"/clip.mp4"_qs), QString(), downloads, u"Clip.mp4"_qs));
    EXPECT_EQ(job.FinalPath(), downloads + u"Clip (1).mp4"_qs);
    writeFile(downloads + u"Clip (1).mp4"_qs, "arrived while downloading");
    ASSERT_TRUE(reports.waitForEnd());
    EXPECT_EQ(reports.outcomes, QList{DirectDownload::Outcome::Done});
    EXPECT_EQ(job.FinalPath(), downloads + u"Clip (2).mp4"_qs);
    EXPECT_EQ(readFile(downloads + u"Clip.mp4"_qs), "older");
    EXPECT_EQ(readFile(downloads + u"Clip (1).mp4"_qs), "arrived while downloading");
    EXPECT_EQ(readFile(job.FinalPath()).size(), 64 * 1024);
}

struct FailureCase {
    const char *name;
    HttpRoute route;
    bool unreachable = false;
};

class DirectDownloadFailure : public DirectDownloadTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DirectDownloadFailure, EndsInErrorAndLeavesNothingBehind)
{
    server.route("/clip.mp4", GetParam().route);
    DirectDownload job;
    job.HTTPGet1.StallTimeout = 1;
    Reports reports(job);
    const QString url = GetParam().unreachable ? u"http://127.0.0.1:1/clip.mp4"_qs : server.url(u"/clip.mp4"_qs);
    ASSERT_TRUE(job.Start(url, QString(), downloads, u"Clip.mp4"_qs));
    ASSERT_TRUE(reports.waitForEnd());
    EXPECT_EQ(reports.outcomes, QList{DirectDownload::Outcome::Error});
    EXPECT_EQ(downloadFolderEntries(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Transfers, DirectDownloadFailure,
    ::testing::Values(FailureCase{"not_found", {404, "<html>gone</html>"}},
                      FailureCase{"dropped_connection", {200, mediaBody(100000), true, 4096, 0, -1, false, {}, 30000}},
                      FailureCase{"stalled", {200, mediaBody(100000), true, 4096, 0, 20000}},
                      FailureCase{"no_length_announced", {200, mediaBody(5000), false}},
                      FailureCase{"empty_file", {200, QByteArray()}},
                      FailureCase{"unreachable", {}, true}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(DirectDownloadTest, CancelEndsAtOnceAndLeavesNothingBehind)
{
    server.route("/slow.mp4", {200, mediaBody(2 * 1024 * 1024), true, 2048, 20});
    DirectDownload job;
    Reports reports(job);
    ASSERT_TRUE(job.Start(server.url(u"/slow.mp4"_qs), QString(), downloads, u"Slow.mp4"_qs));
    ASSERT_TRUE(waitUntil([&] { return !reports.progress.isEmpty(); }));
    ASSERT_TRUE(QFileInfo::exists(job.VideoFile()));
    job.Cancel();
    EXPECT_EQ(reports.outcomes, QList{DirectDownload::Outcome::Canceled}) << "reported at once";
    EXPECT_TRUE(job.DescargaCancelada);
    EXPECT_FALSE(QFileInfo::exists(job.FinalPath()));
    // The aborted transfer winds down; then its private folder goes too, with no second report.
    ASSERT_TRUE(waitUntil([&] { return downloadFolderEntries().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return !job.HTTPGet1.IsBusy(); }));
    EXPECT_EQ(reports.outcomes.size(), 1);
    job.Cancel();
    EXPECT_EQ(reports.outcomes.size(), 1);
}

TEST_F(DirectDownloadTest, RetiredJobRemovesItselfOnceItsTransferHasWoundDown)
{
    server.route("/slow.mp4", {200, mediaBody(1024 * 1024), true, 2048, 20});
    QPointer<DirectDownload> job = new DirectDownload;
    Reports reports(*job);
    ASSERT_TRUE(job->Start(server.url(u"/slow.mp4"_qs), QString(), downloads, u"Slow.mp4"_qs));
    ASSERT_TRUE(waitUntil([&] { return !reports.progress.isEmpty(); }));
    job->Retire();
    ASSERT_TRUE(waitUntil([&] { return job.isNull(); }));
    EXPECT_TRUE(reports.outcomes.isEmpty()) << "a retired job reports nothing";
    EXPECT_EQ(downloadFolderEntries(), QStringList());
}

TEST_F(DirectDownloadTest, AudioTransferIsAwaitedThenBothFilesAreHandedOver)
{
    server.route("/v.mp4", {200, mediaBody(4096)});
    server.route("/a.m4a", {200, mediaBody(64 * 1024), true, 2048, 15});
    DirectDownload job;
    Reports reports(job);
    ASSERT_TRUE(job.Start(server.url(u"/v.mp4"_qs), server.url(u"/a.m4a"_qs), downloads, u"Both.mp4"_qs));
    EXPECT_FALSE(job.DescargaTerminada2);
    ASSERT_TRUE(reports.waitForEnd());
    EXPECT_EQ(reports.log, (QStringList{u"waiting"_qs, u"ended"_qs}));
    EXPECT_EQ(reports.outcomes, QList{DirectDownload::Outcome::Assemble});
    EXPECT_EQ(readFile(job.VideoFile()), mediaBody(4096));
    EXPECT_EQ(readFile(job.AudioFile()).size(), 64 * 1024);
    EXPECT_EQ(QFileInfo(job.AudioFile()).fileName(), u"Audio.mp4"_qs);

    const QString joined = job.JobFolder() + u"joined.mp4"_qs;
    writeFile(joined, "joined streams");
    ASSERT_TRUE(job.PlaceFinishedFile(joined));
    EXPECT_EQ(job.FinalPath(), downloads + u"Both.mp4"_qs);
    EXPECT_EQ(readFile(job.FinalPath()), "joined streams");
    EXPECT_EQ(downloadFolderEntries(), QStringList{u"Both.mp4"_qs});
}

TEST_F(DirectDownloadTest, FailedAudioAfterFinishedVideoIsAnError)
{
    server.route("/v.mp4", {200, mediaBody(4096)});
    server.route("/a.m4a", {200, mediaBody(64 * 1024), true, 2048, 10, -1, false, {}, 8192});
    DirectDownload job;
    Reports reports(job);
    ASSERT_TRUE(job.Start(server.url(u"/v.mp4"_qs), server.url(u"/a.m4a"_qs), downloads, u"Both.mp4"_qs));
    ASSERT_TRUE(reports.waitForEnd());
    EXPECT_EQ(reports.log, (QStringList{u"waiting"_qs, u"ended"_qs}));
    EXPECT_EQ(reports.outcomes, QList{DirectDownload::Outcome::Error});
    EXPECT_TRUE(job.DescargaTerminada);
    EXPECT_TRUE(job.ErrorDownload2);
    EXPECT_EQ(downloadFolderEntries(), QStringList());
}

TEST_F(DirectDownloadTest, FailedVideoWaitsForTheAudioBeforeTheErrorOutcome)
{
    server.route("/a.m4a", {200, mediaBody(32 * 1024), true, 2048, 10});
    DirectDownload job;
    Reports reports(job);
    ASSERT_TRUE(job.Start(server.url(u"/missing.mp4"_qs), server.url(u"/a.m4a"_qs), downloads, u"Both.mp4"_qs));
    ASSERT_TRUE(reports.waitForEnd());
    EXPECT_EQ(reports.log, (QStringList{u"waiting"_qs, u"ended"_qs}));
    EXPECT_EQ(reports.outcomes, QList{DirectDownload::Outcome::Error});
    EXPECT_TRUE(job.DescargaTerminada2);
    EXPECT_EQ(downloadFolderEntries(), QStringList());
}

TEST_F(DirectDownloadTest, OnlyHttpAddressesAndPlainNamesStart)
{
    for (const QString &url : {u"ftp://127.0.0.1/x.mp4"_qs, u"file:///etc/passwd"_qs, u"javascript:alert(1)"_qs,
                               u"/local/file.mp4"_qs, QString()}) {
        DirectDownload job;
        EXPECT_FALSE(job.Start(url, QString(), downloads, u"X.mp4"_qs)) << qPrintable(url);
    }
    for (const QString &name : {u"../X.mp4"_qs, u"a/b.mp4"_qs, QString(), u".."_qs}) {
        DirectDownload job;
        EXPECT_FALSE(job.Start(server.url(u"/x.mp4"_qs), QString(), downloads, name)) << qPrintable(name);
    }
    DirectDownload job;
    EXPECT_FALSE(job.Start(server.url(u"/x.mp4"_qs), u"ftp://127.0.0.1/a.mp4"_qs, downloads, u"X.mp4"_qs));
    EXPECT_TRUE(downloadFolderEntries().isEmpty());
    EXPECT_TRUE(DirectDownload::IsFetchableUrl(u"HTTPS://host/x"_qs));
    for (const char *extension : {".mp4", ".webm", ".3gp", ".flv", ".mkv", ".m4v", ".MOV"})
        EXPECT_TRUE(DirectDownload::IsVideoContainerExtension(QString::fromLatin1(extension))) << extension;
    for (const char *extension : {".desktop", ".sh", "", ".mp4.sh", ".exe", ".html"})
        EXPECT_FALSE(DirectDownload::IsVideoContainerExtension(QString::fromLatin1(extension))) << extension;
}

} // namespace
