/*
 * Drives the download window in HTTP mode end to end against a loopback server and checks its
 * texts, bar and buttons and the files left on disk. The DownloadWindowHttpMode fixture owns the
 * temporary folders and the server. Each test first registers a route, then calls start to open
 * the window for that address. It then waits with waitUntil for a label change or for the job to
 * reach Ended, and checks outcome, title, captions and folder contents. Because host maps every
 * text key to itself, the expected strings are the raw keys. TearDown cancels any run, closes the
 * window and waits until it is destroyed.
 */
#include "download/FrmDownloading.h"

#include "devsupport/LoopbackHttpServer.h"
#include "support/TestFolders.h"
#include "widgets/VistaProBar.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Builds a body whose bytes follow a fixed pattern, so a test can rebuild the same bytes and
// compare them exactly; for example byte 1 is 13 and byte 20 is 260 % 253 = 7, and the pattern
// repeats every 253 bytes.
QByteArray mediaBody(qsizetype size)
{
    QByteArray body(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        body[i] = char(i * 13 % 253);
    return body;
}

// The download window in HTTP mode, fetching from a loopback server that stands in for the
// second site's media host.
class DownloadWindowHttpMode : public ::testing::Test {
protected:
    // Declared before server and downloads, so it is built first and the downloads path can be
    // derived from its root.
    TestFolders world;
    LoopbackHttpServer server;
    QString downloads = world.root() + u"Vellora Downloads/"_qs;
    // A QPointer turns null once the window object is destroyed, which lets TearDown and the
    // helpers tell a live window from a deleted one.
    QPointer<TFrmDownloading> window;
    // Collects every gauge position reported through host().setGauge, in the order they arrive.
    QList<int> gauge;

    // Cancels a run still in progress, waits until it stops or the window is gone, then closes the
    // window and waits for the pointer to turn null, so no window of this test outlives it.
    void TearDown() override
    {
        if (window) {
            if (window->running())
                window->BtnCancelar->click();
            waitUntil([this] { return !window || !window->running(); });
            if (window)
                window->close();
        }
        waitUntil([this] { return window.isNull(); });
    }

    // Because the text callback returns its key unchanged, window titles and labels show raw keys
    // such as Str_DownloadComplete, which the tests compare against directly.
    DownloadWindowHost host()
    {
        DownloadWindowHost host;
        host.folders = world.folders();
        host.text = [](const QString &key) { return key; };
        host.setGauge = [this](int position) { gauge << position; };
        return host;
    }

    // The default file name is the title with its separators replaced, and the tests expect the
    // finished file under exactly that name in the downloads folder.
    void start(const QString &url, const QString &fileName = u"A_B_ C_.mp4"_qs)
    {
        DownloadStart job;
        job.fileName = fileName;
        job.folder = downloads;
        job.sourceTag = u"XV"_qs;
        job.title = u"A/B: C?"_qs;
        job.videoId = u"video7/a_clip"_qs;
        job.videoSource = url;
        window = TFrmDownloading::startDownloadJob(job, host());
        ASSERT_TRUE(window);
    }

    // True only while the window still exists and its job is Ended; Done, Error and Canceled all
    // end in that state, so every test waits with this before checking the outcome.
    bool waitForEnd() { return waitUntil([this] { return window && window->job().state() == DownloadJobState::Ended; }, 20000); }

    // Hidden and system entries are listed too, so a leftover hidden partial file also fails the
    // "nothing in the folder" checks; a folder that does not exist gives an empty list.
    QStringList downloadFolderEntries() const
    {
        return QDir(downloads).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

// 200 * 1024 = 204800 bytes, which the progress label is expected to show as "200 KB".
TEST_F(DownloadWindowHttpMode, FileArrivesWithProgressAndIsPlacedUnderItsName)
{
    const QByteArray body = mediaBody(200 * 1024);
    server.route("/files/clip.mp4", {200, body, true, 4096, 10});
    start(server.url(u"/files/clip.mp4?e=1"_qs));
    EXPECT_EQ(window->job().request().sourceTag, u"XV"_qs);
    EXPECT_EQ(window->windowTitle(), u"Str_DescargandoInicializando"_qs);
    EXPECT_TRUE(window->VistaProBar1->Marquee());

    // Waiting for the size text proves the first progress update has arrived, after which the bar
    // must have left marquee mode.
    ASSERT_TRUE(waitUntil([this] { return window->Label2->text().contains(u"% of 200 KB"_qs); }));
    EXPECT_TRUE(window->Label2->text().startsWith(u"Str_Descargando -> "_qs)) << qPrintable(window->Label2->text());
    EXPECT_TRUE(window->windowTitle().startsWith(u"Str_Descargando"_qs));
    EXPECT_TRUE(window->windowTitle().endsWith(u'%'));
    EXPECT_FALSE(window->VistaProBar1->Marquee());
    // While bytes are still arriving, nothing may exist under the final name, so the file only
    // appears there once it is complete.
    EXPECT_FALSE(QFileInfo::exists(downloads + u"A_B_ C_.mp4"_qs)) << "no partial file under the final name";

    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(window->job().outcome(), DownloadOutcome::Done);
    EXPECT_EQ(window->job().finalPath(), downloads + u"A_B_ C_.mp4"_qs);
    EXPECT_EQ(readFile(downloads + u"A_B_ C_.mp4"_qs), body);
    EXPECT_EQ(downloadFolderEntries(), QStringList{u"A_B_ C_.mp4"_qs});
    EXPECT_EQ(window->VistaProBar1->Position(), 100);
    EXPECT_EQ(window->windowTitle(), u"Str_DownloadComplete"_qs);
    EXPECT_TRUE(window->BtnPlay->isVisible());
    EXPECT_EQ(window->BtnCancelar->text(), u"BtnCerrar_Caption"_qs);
    EXPECT_TRUE(server.lastRequestHead().contains("User-Agent: Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 5.1)"));
    // The working copy is kept in the cache folder during the transfer and must be removed once
    // the file has moved to its place.
    EXPECT_TRUE(QDir(world.folders().cacheFolder).isEmpty()) << "the working copy is gone";
}

// One failing transfer: the route the server answers with, an optional address that replaces the
// loopback one, and an optional expected cause key.
struct FailedTransfer {
    const char *name;
    HttpRoute route;
    QString url;   // empty: the loopback route
    QString cause; // the cause's key shown under the status; empty: not checked
};

// Cases print as their names in test listings.
void PrintTo(const FailedTransfer &row, std::ostream *out)
{
    *out << row.name;
}

// Combines the HTTP fixture with one FailedTransfer row per run.
class DownloadWindowHttpFailure : public DownloadWindowHttpMode, public ::testing::WithParamInterface<FailedTransfer> {};

TEST_P(DownloadWindowHttpFailure, EndsInErrorWithNothingInTheFolder)
{
    server.route("/clip.mp4", GetParam().route);
    // An empty url in the row means the window fetches the loopback /clip.mp4 route registered
    // just above.
    start(GetParam().url.isEmpty() ? server.url(u"/clip.mp4"_qs) : GetParam().url);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(window->job().outcome(), DownloadOutcome::Error);
    EXPECT_EQ(window->windowTitle(), u"Str_DownloadError"_qs);
    EXPECT_EQ(window->BtnOpen->text(), u"BtnOpen_Caption3"_qs);
    EXPECT_EQ(window->VistaProBar1->Color(), QColor(255, 0, 0));
    EXPECT_EQ(downloadFolderEntries(), QStringList());
    // The cause label may show up after the job has already ended, hence the separate wait of up
    // to 5000; rows with no cause skip this check.
    if (!GetParam().cause.isEmpty()) {
        ASSERT_TRUE(waitUntil([this] { return !window->LblCausa->isHidden(); }, 5000));
        EXPECT_TRUE(window->LblCausa->text().startsWith(GetParam().cause)) << qPrintable(window->LblCausa->text());
    }
}

// The last lambda names each generated test after its row, for example
// Transfers/DownloadWindowHttpFailure.EndsInErrorWithNothingInTheFolder/not_found; an empty 200
// body and an ftp address must both end in Error.
INSTANTIATE_TEST_SUITE_P(
    Transfers, DownloadWindowHttpFailure,
    ::testing::Values(FailedTransfer{"not_found", {404, "<html>gone</html>"}, {}, u"Str_FailureCause_NotFound"_qs},
                      FailedTransfer{"dropped_connection", {200, mediaBody(100000), true, 4096, 0, -1, false, {}, 20000}, {},
                                     u"Str_FailureCause_Offline"_qs},
                      FailedTransfer{"empty_file", {200, QByteArray()}},
                      FailedTransfer{"not_an_http_address", {}, u"ftp://127.0.0.1/clip.mp4"_qs}),
    [](const auto &param) { return std::string(param.param.name); });

// A 4 MiB body gives the test time to cancel mid-transfer; seeing "% of " in the label shows bytes
// are already flowing.
TEST_F(DownloadWindowHttpMode, CancelLeavesNothingAndTheJobCanRunAgain)
{
    server.route("/slow.mp4", {200, mediaBody(4 * 1024 * 1024), true, 2048, 20});
    start(server.url(u"/slow.mp4"_qs), u"Slow.mp4"_qs);
    ASSERT_TRUE(waitUntil([this] { return window->Label2->text().contains(u"% of "_qs); }));
    window->BtnCancelar->click();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(window->job().outcome(), DownloadOutcome::Canceled);
    EXPECT_TRUE(window->directDownload().DescargaCancelada);
    EXPECT_EQ(window->windowTitle(), u"Str_DownloadCanceled"_qs);
    EXPECT_EQ(window->BtnOpen->text(), u"BtnOpen_Caption2"_qs);
    EXPECT_EQ(window->VistaProBar1->Color(), QColor(255, 255, 0));
    EXPECT_EQ(downloadFolderEntries(), QStringList());

    // Restart: the same address, now answered at once.
    server.route("/slow.mp4", {200, mediaBody(5000)});
    // After a cancel, BtnOpen acts as restart for the same job, now served the 5000-byte body,
    // which must land complete under Slow.mp4.
    window->BtnOpen->click();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(window->job().outcome(), DownloadOutcome::Done);
    EXPECT_EQ(readFile(downloads + u"Slow.mp4"_qs), mediaBody(5000));
}

// close() on a running window must not hide it; it cancels the job instead, and the folder ends up
// empty just as with the cancel button.
TEST_F(DownloadWindowHttpMode, ClosingWhileRunningCancelsInstead)
{
    server.route("/slow.mp4", {200, mediaBody(4 * 1024 * 1024), true, 2048, 20});
    start(server.url(u"/slow.mp4"_qs), u"Slow.mp4"_qs);
    ASSERT_TRUE(waitUntil([this] { return window->Label2->text().contains(u"% of "_qs); }));
    window->close();
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(window->job().outcome(), DownloadOutcome::Canceled);
    EXPECT_EQ(downloadFolderEntries(), QStringList());
}

} // namespace
