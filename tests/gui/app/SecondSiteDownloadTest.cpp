// A second-site link end to end, offscreen: the page and the media file come from a loopback
// server standing in for the site, the analysis reads the page, and the download window fetches
// the file and places it in the download folder.
#include "app/FrmVellora.h"

#include "devsupport/LoopbackHttpServer.h"
#include "download/FrmDownloading.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"
#include "support/DownloadWorld.h"
#include "support/TestFolders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test opens the main window on its own folders, with the second site's base pointed at the
// loopback server. Every message box is answered Ok, and every shell request reports success
// without doing anything.
class SecondSiteDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        const AppFolders &folders = world.folders();
        for (const QString &language : {u"English.txt"_qs, u"Spanish.txt"_qs})
            writeFile(folders.languagesFolder + language, readFile(QStringLiteral(VELLORA_APP_DIR "/Languages/") + language));
        environment = {folders, OsVersion::current(), SiteAddresses::standard(), ComponentDigests::shipped()};
        environment.sites.secondSiteBase = server.base();
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            boxes << request.caption;
            return MessageAnswer::Ok;
        });
        setShellHandler([](const QUrl &) { return true; });
    }

    void TearDown() override
    {
        // A download window may still be running. It is given up to 20 seconds to finish, then
        // closed and waited on until deleted, which turns the QPointer null, before the main
        // window goes.
        if (QPointer<TFrmDownloading> open = TFrmDownloading::instance()) {
            waitUntil([&] { return !open || !open->running(); }, 20000);
            if (open)
                open->close();
            waitUntil([&] { return open.isNull(); });
        }
        window.reset();
        setMessageBoxHandler({});
        setShellHandler({});
    }

    void openWindow()
    {
        window = std::make_unique<TFrmVellora>(environment);
        window->show();
        QCoreApplication::processEvents();
    }

    QByteArray page(const QByteArray &title, const QByteArray &mediaUrl) const
    {
        // The page holds a title plus low and high media links in player calls, mixed with tabs,
        // spaces, CRLF line ends, and an unrelated link with escaped slashes in a script variable.
        return "<html>\r\n<script>\r\n"
               "\tvar sponsor = {\"go\":\"https:\\/\\/ads.example\\/a\"};\r\n"
               "  \t html5player.setVideoTitle('" + title + "');\r\n"
               "    html5player.setVideoUrlLow('" + server.url(u"/low.mp4"_qs).toUtf8() + "');\r\n"
               "\t\thtml5player.setVideoUrlHigh('" + mediaUrl + "');\r\n"
               "</script></html>\r\n";
    }

    TestFolders world;
    LoopbackHttpServer server;
    AppEnvironment environment;
    std::unique_ptr<TFrmVellora> window;
    QStringList boxes;
};

TEST_F(SecondSiteDownload, PageLinkEndsAsAPlayableFileInTheDownloadFolder)
{
    QFile media(DownloadWorld::mediaFolder() + u"18.mp4"_qs);
    ASSERT_TRUE(media.open(QIODevice::ReadOnly));
    const QByteArray body = media.readAll();
    server.route("/media/high.mp4", {200, body, true, 1024, 2});
    server.route("/video77/caf_bar", {200, page("Caf&eacute; &amp; Bar: A/B", server.url(u"/media/high.mp4?e=1"_qs).toUtf8())});
    openWindow();

    // The spaces around the typed link are trimmed, as the link field shows at the end.
    window->analyseLink(u"  https://www.xvideos.com/video77/caf_bar  "_qs, LinkInput::Typed);
    ASSERT_TRUE(waitUntil([&] { return TFrmDownloading::instance() != nullptr; }, 20000));
    QPointer<TFrmDownloading> downloading = TFrmDownloading::instance();
    // The page was requested twice by the time the download window opened, and no ~*.tmp file is
    // left in the cache.
    EXPECT_EQ(server.requests("/video77/caf_bar"), 2);
    EXPECT_TRUE(QDir(world.folders().cacheFolder).entryList({u"~*.tmp"_qs}, QDir::Files).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return downloading && downloading->job().state() == DownloadJobState::Ended; }, 20000));

    // The title's entities decode to é and &. The ampersand, the colon and the slash each become
    // an underscore in the file name.
    const QString expected = window->downloadFolder + u"Caf\u00E9 _ Bar_ A_B.mp4"_qs;
    EXPECT_EQ(downloading->job().outcome(), DownloadOutcome::Done);
    EXPECT_EQ(downloading->job().finalPath(), expected);
    EXPECT_EQ(readFile(expected), body);
    // The placed file holds the same bytes as the sample and has a video and an audio stream.
    EXPECT_EQ(streamKinds(expected), (QStringList{u"video"_qs, u"audio"_qs}));
    EXPECT_TRUE(downloading->BtnPlay->isVisible());
    EXPECT_EQ(window->findChild<QLineEdit *>(u"EdtEnlace"_qs)->text(), u"https://www.xvideos.com/video77/caf_bar"_qs);
}

TEST_F(SecondSiteDownload, LauncherFileOnThePageIsNeverFetched)
{
    // The high link on this page is a desktop launcher file. The analysis must neither fetch it
    // nor open a download window, and must report that no format was found.
    server.route("/run.desktop", {200, "[Desktop Entry]\nExec=sh -c 'echo owned'\n"});
    server.route("/video78/x", {200, page("Clip", server.url(u"/run.desktop"_qs).toUtf8())});
    openWindow();
    window->analyseLink(u"https://www.xvideos.com/video78/x"_qs, LinkInput::Typed);
    ASSERT_TRUE(waitUntil([&] { return !window->analysis().IsRunning() && server.requests("/video78/x") == 2; }, 20000));
    // An extra 100 milliseconds gives a late download window the chance to appear before its
    // absence is checked.
    waitUntil([] { return false; }, 100);
    EXPECT_EQ(TFrmDownloading::instance(), nullptr);
    EXPECT_EQ(server.requests("/run.desktop"), 0);
    EXPECT_TRUE(QDir(window->downloadFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_EQ(window->findChild<QLabel *>(u"LblMensaje"_qs)->text(), u"No downloadable formats were found for this video."_qs);
}

} // namespace
