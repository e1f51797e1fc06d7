// The main window end to end, offscreen: temporary folders, a loopback server for the watch
// page and the thumbnails, and the fake extractor behind the application's launcher name.
#include "app/FrmVellora.h"
#include "app/MainWindowBehaviour.h"
#include "app/MessageStrip.h"

#include "devsupport/LoopbackHttpServer.h"
#include "download/FrmDownloading.h"
#include "history/HistoryDropDown.h"
#include "history/HistoryStore.h"
#include "history/Thumbnail.h"
#include "platform/DesktopFiles.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"
#include "settings/ConfigFile.h"
#include "support/TestFolders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <memory>

namespace {

// Video id served by the loopback routes and expected in currentVideoId after an analysis.
const QString kVideo = u"TypicalVid1"_qs;

// Analyses run on from the event loop; this waits for the running one to end.
bool analysisEnds(TFrmVellora &window)
{
    // Polls for up to 20000 ms and returns false on timeout. Callers ASSERT on it so they never
    // read a half-filled window.
    return waitUntil([&window] { return !window.analysis().IsRunning(); }, 20000);
}

QByteArray thumbnailJpeg(int width, int height)
{
    // A solid-colour picture. At 1280 x 720 it is 16:9, so it scales by exactly 4 into 320 x 180.
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(30, 140, 90));
    return encodeJpeg(image);
}

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        const AppFolders &folders = world.folders();
        // Writes a shell script under the launcher name that execs the fake extractor with every
        // argument. It must be made owner-executable on the next line, or launching it fails.
        writeFile(folders.applicationFolder + u"veraved.e32"_qs,
                  "#!/bin/sh\nexec \"" FAKE_EXTRACTOR "\" \"$@\"\n");
        QFile::setPermissions(folders.applicationFolder + u"veraved.e32"_qs,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (const QString &language : {u"English.txt"_qs, u"Spanish.txt"_qs})
            writeFile(folders.languagesFolder + language, readFile(QStringLiteral(VELLORA_APP_DIR "/Languages/") + language));

        // The watch page holds only the fragments the analysis reads: an HTML-escaped title, a
        // length of 3725 s (3600 + 120 + 5, shown as 1:02:05), a view count, a timestamped publish
        // date and a thumbnail address whose path the next route serves.
        server.route("/watch", {200, "<meta name=\"title\" content=\"Fish &amp; Chips\">\n"
                                     "\"videoDetails\":{\"lengthSeconds\":\"3725\"}\n"
                                     "<meta itemprop=\"interactionCount\" content=\"1234567\">\n"
                                     "<meta itemprop=\"datePublished\" content=\"2019-05-03T07:00:00-07:00\">\n"
                                     "https://i.ytimg.com/vi/TypicalVid1/maxresdefault.jpg\n"});
        server.route("/vi/TypicalVid1/maxresdefault.jpg", {200, thumbnailJpeg(1280, 720)});
        environment = {folders, OsVersion::current(), SiteAddresses::standard(), ComponentDigests::shipped()};
        // All three site bases point at the loopback server, so every page and image request stays
        // local and can be counted.
        environment.sites.watchBase = server.base();
        environment.sites.imageBase = server.base();
        environment.sites.secondSiteBase = server.base();

        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            // Only the caption of each box is kept.
            boxes << request.caption;
            return MessageAnswer::Ok;
        });
        setShellHandler([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }

    void TearDown() override
    {
        setMessageBoxHandler({});
        setShellHandler({});
    }

    std::unique_ptr<TFrmVellora> openWindow()
    {
        auto window = std::make_unique<TFrmVellora>(environment);
        window->show();
        // The window is activated and pending events are processed, so focus and the first layout
        // exist before any key is sent.
        window->activateWindow();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        return window;
    }

    QStringList rowLabels(const TFrmVellora &window) const
    {
        // Column 0 texts of the format rows, leading blank included.
        QStringList labels;
        for (int i = 0; i < window.ui().LstFormatos->topLevelItemCount(); ++i)
            labels << window.ui().LstFormatos->topLevelItem(i)->text(0);
        return labels;
    }

    // A fresh ConfigFile on each call, so every read sees the file as it is at that moment.
    ConfigFile config() const { return ConfigFile(world.folders()); }

    TestFolders world;
    LoopbackHttpServer server;
    AppEnvironment environment;
    QStringList boxes;
    QList<QUrl> opened;
};

TEST_F(MainWindow, TypedLinkIsAnalysedIntoVariants)
{
    auto window = openWindow();
    // Filled by a timer every 5 ms during the analysis, because the busy state is already gone
    // once analysisEnds returns.
    struct {
        bool busyShown = false;
        bool boxDisabled = false;
        QString status;
    } during;
    QTimer observer;
    QObject::connect(&observer, &QTimer::timeout, [&] {
        // Samples are taken only while the start panel and the busy picture are both visible, that
        // is, while an analysis is running.
        if (window->ui().PnlInfoInicio->isVisible() && window->ui().busyPicture->isVisible()) {
            during.busyShown = true;
            during.boxDisabled = !window->ui().EdtEnlace->isEnabled() && !window->ui().BtnAnalizar->isEnabled()
                && !window->ui().MnuArchivo->menuAction()->isEnabled() && !window->ui().PopItemSalir->isEnabled();
            during.status = window->ui().busyStatus->text();
        }
    });
    observer.start(5);

    // Blanks around a short link with a time parameter. The expected text below shows the link is
    // trimmed, rewritten to the watch form and stripped of the parameter.
    QTest::keyClicks(window->ui().EdtEnlace, u"  https://youtu.be/TypicalVid1?t=4  "_qs);
    QTest::keyClick(window->ui().EdtEnlace, Qt::Key_Return);
    ASSERT_TRUE(analysisEnds(*window));
    observer.stop();

    EXPECT_TRUE(during.busyShown);
    EXPECT_TRUE(during.boxDisabled);
    EXPECT_FALSE(during.status.isEmpty());
    EXPECT_EQ(window->ui().EdtEnlace->text(), u"https://www.youtube.com/watch?v=TypicalVid1"_qs);
    EXPECT_TRUE(window->ui().EdtEnlace->isEnabled());
    EXPECT_TRUE(window->ui().PnlVideo->isVisible());
    EXPECT_FALSE(window->ui().PnlInfoInicio->isVisible());
    EXPECT_EQ(window->currentVideoId, kVideo);
    const QStringList labels = rowLabels(*window);
    // The fake extractor's output yields 26 rows. The first, third and last labels fix their
    // order, from the largest format down to the smallest.
    ASSERT_EQ(labels.size(), 26);
    EXPECT_EQ(labels.first(), u" MKV 2160p 4K"_qs);
    EXPECT_EQ(labels.at(2), u" MP4 1080p FHD"_qs);
    EXPECT_EQ(labels.last(), u" 3GP 144p"_qs);
    // The page's "&amp;" is shown as "&", with one leading blank.
    EXPECT_EQ(window->ui().LblTituloVideo->text(), u" Fish & Chips"_qs);
    // The hint carries the page's words as written: escaped, never rendered.
    const QString hint = QTextDocumentFragment::fromHtml(window->ui().ImgThumbVideo->toolTip()).toPlainText();
    EXPECT_TRUE(hint.startsWith(u" Fish & Chips \n\n "_qs)) << qPrintable(hint);
    EXPECT_TRUE(hint.contains(u"1:02:05"_qs));
    EXPECT_TRUE(hint.contains(u"1,234,567"_qs));
    EXPECT_TRUE(hint.contains(u"2019-05-03"_qs));
    // Only the date part of the publish timestamp is shown.
    EXPECT_FALSE(hint.contains(u"2019-05-03T"_qs));
    EXPECT_TRUE(hint.endsWith(u"https://www.youtube.com/watch?v=TypicalVid1 "_qs));
    // The progress line carries the same hint as the thumbnail.
    EXPECT_EQ(window->ui().downloadProgressLine->toolTip(), window->ui().ImgThumbVideo->toolTip());

    // The thumbnail was fetched, fitted to 320 x 180 and cached.
    const QString cached = world.folders().thumbnailFolder + kVideo + u".jpg"_qs;
    const std::optional<QImage> picture = scalePictureIntoBox(readFile(cached), 320, 180, Qt::black);
    ASSERT_TRUE(picture);
    // The cached file itself is 320 x 180: the 1280 x 720 picture was scaled by 4 before it was
    // written.
    EXPECT_EQ(QImage::fromData(readFile(cached)).size(), QSize(320, 180));
    EXPECT_EQ(window->ui().ImgThumbVideo->pixmap().size(), QSize(320, 180));
    EXPECT_EQ(server.requests("/vi/TypicalVid1/maxresdefault.jpg"), 1);

    // Analysing again uses the cached thumbnail.
    window->analyseLink(u"https://www.youtube.com/watch?v=TypicalVid1"_qs, LinkInput::Typed);
    ASSERT_TRUE(analysisEnds(*window));
    EXPECT_EQ(server.requests("/vi/TypicalVid1/maxresdefault.jpg"), 1);
    EXPECT_EQ(rowLabels(*window).size(), 26);
}

TEST_F(MainWindow, DemoLinkKeepsItsTitleWithoutThePage)
{
    // Port 1 on loopback refuses the connection, so the watch page fetch fails. The demo link must
    // still show its known title.
    environment.sites.watchBase = u"http://127.0.0.1:1"_qs;
    auto window = openWindow();
    QTest::mouseClick(window->ui().demoLinkPicture, Qt::LeftButton);
    ASSERT_TRUE(analysisEnds(*window));
    EXPECT_TRUE(window->ui().PnlVideo->isVisible());
    EXPECT_EQ(window->ui().LblTituloVideo->text(), u" La Patagonia - Chile"_qs);
    EXPECT_EQ(window->ui().EdtEnlace->text(), u"https://www.youtube.com/watch?v=TwAjWaBFosg"_qs);
    // No mq thumbnail on the server: no file is left in the thumbnail folder.
    EXPECT_FALSE(QFileInfo::exists(world.folders().thumbnailFolder + u"TwAjWaBFosg.jpg"_qs));
}

TEST_F(MainWindow, MessagesForWhatCannotBeAnalysed)
{
    auto window = openWindow();
    // Each case gives the headline the strip must start with and whether the warning icon or the
    // information icon shows.
    const struct {
        const char *name;
        QString typed;
        QString message;
        bool warning;
    } cases[] = {
        {"empty", u"   "_qs, u"Type or paste a video link first."_qs, false},
        {"no link", u"hello world"_qs, u"That is not a link to a video Vellora can download."_qs, true},
        {"no results", u"https://youtu.be/emptyoutput"_qs, u"No downloadable formats were found for this video."_qs, true},
        {"extractor fails", u"https://youtu.be/failing"_qs, u"No downloadable formats were found for this video."_qs, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window->ui().EdtEnlace->setText(c.typed);
        // The same window is reused; each case starts only after the previous analysis has ended.
        window->analyseLink(window->ui().EdtEnlace->text(), LinkInput::Typed);
        ASSERT_TRUE(analysisEnds(*window));
        // A failed extractor run adds its cause after the headline.
        EXPECT_TRUE(window->ui().LblMensaje->text().startsWith(c.message))
            << qPrintable(window->ui().LblMensaje->text());
        EXPECT_TRUE(window->ui().PnlMsgs->isVisible());
        // isVisibleTo checks each icon's own state, whatever position the sliding panel is in.
        EXPECT_EQ(window->ui().ImgMsg2->isVisibleTo(window->ui().PnlMsgs), c.warning);
        EXPECT_EQ(window->ui().ImgMsg1->isVisibleTo(window->ui().PnlMsgs), !c.warning);
        EXPECT_TRUE(window->ui().EdtEnlace->isEnabled());
        EXPECT_FALSE(window->ui().PnlVideo->isVisible());
        if (c.warning) {
            // After a warning the whole link is selected, so typing replaces it.
            EXPECT_EQ(window->ui().EdtEnlace->selectedText(), window->ui().EdtEnlace->text());
        }
    }
}

TEST_F(MainWindow, DroppedLinksAndDropsDuringAnAnalysis)
{
    auto window = openWindow();
    QMimeData link;
    link.setText(u"https://www.youtube.com/watch?v=TypicalVid1"_qs);
    // A drag carrying a link is accepted; one carrying plain words is refused.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &link, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());

    QMimeData text;
    text.setText(u"just words"_qs);
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());

    bool refusedWhileBusy = false;
    // A zero-delay shot runs only once the event loop turns, which happens inside analysisEnds
    // after the drop has started an analysis. This drag therefore arrives while the window is
    // busy, and it must be refused while the analyse button is disabled.
    QTimer::singleShot(0, window.get(), [&] {
        QDragEnterEvent busy(QPoint(10, 10), Qt::CopyAction, &link, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &busy);
        refusedWhileBusy = !busy.isAccepted() && !window->ui().BtnAnalizar->isEnabled();
    });
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &link, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window.get(), &drop);
    ASSERT_TRUE(analysisEnds(*window));
    EXPECT_TRUE(refusedWhileBusy);
    EXPECT_TRUE(window->ui().PnlVideo->isVisible());
    EXPECT_EQ(window->currentVideoId, kVideo);
}

TEST_F(MainWindow, AnalysedVideoIsPromotedInTheHistory)
{
    HistoryStore history(world.folders());
    // Two entries are stored before the window opens. Analysing the first must leave it at the
    // front of the history.
    history.AgregarEnHistorial(kVideo, u"Fish & Chips"_qs);
    history.AgregarEnHistorial(u"otherVideo1"_qs, u"Other"_qs);
    auto window = openWindow();
    window->analyseLink(u"https://youtu.be/TypicalVid1"_qs, LinkInput::Typed);
    ASSERT_TRUE(analysisEnds(*window));
    EXPECT_EQ(history.read().first().id, kVideo);

    // A video that is not in the history leaves the count at 2, so an analysis does not add
    // entries.
    window->analyseLink(u"https://youtu.be/notinhistory"_qs, LinkInput::Typed);
    ASSERT_TRUE(analysisEnds(*window));
    EXPECT_EQ(history.read().size(), 2);
}

TEST_F(MainWindow, SecondSiteBranchHandsOverToTheDirectDownload)
{
    auto window = openWindow();
    QList<DirectDownloadJob> jobs;
    // Page with an entity-escaped title and a high-quality address. The expected name turns "/",
    // ":" and "?" into "_": 'A/B: C?' becomes "A_B_ C_", and ".mp4" is added.
    server.route("/video123/some_title", {200, "  html5player.setVideoTitle('A/B: C&quest;');\n"
                                               "\thtml5player.setVideoUrlHigh('https://media.example/file.mp4?e=1');\n"});
    // Jobs are collected instead of started, so nothing is downloaded.
    window->StartDirectDownload = [&jobs](const DirectDownloadJob &job) { jobs << job; };
    window->analyseLink(u"https://www.xvideos.com/video123/some_title"_qs, LinkInput::Typed);
    ASSERT_TRUE(analysisEnds(*window));
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first().fileName, u"A_B_ C_.mp4"_qs);
    EXPECT_EQ(jobs.first().videoId, u"video123/some_title"_qs);
    EXPECT_EQ(jobs.first().downloadFolder, window->downloadFolder);
    // A successful handover leaves no message sliding in.
    EXPECT_FALSE(window->ui().PnlMsgs->isVisible() && window->ui().slideInTimer->isActive());

    // With only a low-quality address, no second job is made and the no-formats message shows.
    server.route("/video124/x", {200, "html5player.setVideoTitle('Low only');\n"
                                      "html5player.setVideoUrlLow('https://media.example/low.mp4');\n"});
    window->analyseLink(u"https://www.xvideos.com/video124/x"_qs, LinkInput::Typed);
    ASSERT_TRUE(analysisEnds(*window));
    EXPECT_EQ(jobs.size(), 1);
    EXPECT_EQ(window->ui().LblMensaje->text(), u"No downloadable formats were found for this video."_qs);
}

TEST_F(MainWindow, DownloadFolderOpensFromTheWhiteArea)
{
    auto window = openWindow();
    // Both the right click and the double click open something through the shell. The first URL
    // recorded is the download folder, which exists as a directory by then.
    QTest::mouseClick(window->ui().BtnAnalizar, Qt::RightButton);
    QTest::mouseDClick(window->ui().whiteArea, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.first(), QUrl::fromLocalFile(window->downloadFolder));
    EXPECT_TRUE(QFileInfo(window->downloadFolder).isDir());
    EXPECT_FALSE(window->ui().PnlMsgs->isVisible()); // a right click starts no analysis
}

// A setting that cannot be written is told once in the message strip, naming the file and the
// system's reason; the file keeps what it had.
TEST_F(MainWindow, FailedSettingWriteWarnsOncePerFile)
{
    auto window = openWindow();
    const QByteArray before = readFile(config().path());
    ASSERT_FALSE(before.isEmpty());
    {
        // Settings writes fail while limit is alive; the scope ends it before the checks. The
        // expected text ends with the system's message for EFBIG.
        FileSizeLimit limit(10);
        window->ui().MnuRecordarPosicionVentana->trigger();
    }
    EXPECT_TRUE(window->ui().PnlMsgs->isVisible());
    EXPECT_EQ(window->ui().LblMensaje->text(),
              u"Config.vlf could not be saved: "_qs + QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(readFile(config().path()), before);

    // The strip is hidden first. The second failure on the same file must then show nothing, and
    // the file still keeps its earlier bytes.
    window->ui().BtnOcultar2->click();
    {
        FileSizeLimit limit(10);
        window->ui().MnuRecordarPosicionVentana->trigger();
    }
    EXPECT_FALSE(window->ui().PnlMsgs->isVisible()); // the same file warns once per run
    EXPECT_EQ(readFile(config().path()), before);
}

TEST_F(MainWindow, MessageStripSlidesInStaysAndSlidesOut)
{
    auto window = openWindow();
    EXPECT_EQ(window->ui().slideInTimer->interval(), 10);
    EXPECT_EQ(window->ui().displayTimer->interval(), 4000);
    EXPECT_EQ(window->ui().slideOutTimer->interval(), 10);
    // The display time is cut to 300 ms so the wait below ends quickly.
    window->ui().displayTimer->setInterval(300);
    const int parked = TFrmVellora::kClientHeight;
    // The strip rests at parked and is fully in at parked minus its height.
    const int shown = parked - window->ui().PnlMsgs->height();

    // Tick by tick: one pixel each, 25 ticks in, then the display time starts.
    window->showMessage(u"First"_qs, 1);
    ASSERT_TRUE(window->ui().slideInTimer->isActive());
    // The timer is stopped so that each tick is driven by hand. Each timeout raises the strip one
    // pixel, so a one-line strip 25 high is fully in after 25 ticks. The 26th tick finds it in
    // place and only starts the display timer.
    window->ui().slideInTimer->stop();
    for (int tick = 1; tick <= 25; ++tick) {
        QMetaObject::invokeMethod(window->ui().slideInTimer, "timeout");
        ASSERT_EQ(window->ui().PnlMsgs->y(), parked - tick);
    }
    EXPECT_FALSE(window->ui().displayTimer->isActive());
    QMetaObject::invokeMethod(window->ui().slideInTimer, "timeout");
    EXPECT_EQ(window->ui().PnlMsgs->y(), shown);
    EXPECT_TRUE(window->ui().displayTimer->isActive());
    // When the 300 ms display time ends, the strip slides out, hides and ends back at parked.
    ASSERT_TRUE(waitUntil([&] { return !window->ui().PnlMsgs->isVisible(); }, 3000));
    EXPECT_EQ(window->ui().PnlMsgs->y(), parked);

    // While the link box is disabled, the message stays.
    window->ui().EdtEnlace->setEnabled(false);
    window->showMessage(u"Busy"_qs, 2);
    ASSERT_TRUE(waitUntil([&] { return window->ui().PnlMsgs->y() == shown && !window->ui().slideInTimer->isActive(); },
                          3000));
    // Slid in, no timer left running that could move it; even the end of a display time keeps it.
    EXPECT_FALSE(window->ui().displayTimer->isActive());
    EXPECT_FALSE(window->ui().slideOutTimer->isActive());
    QMetaObject::invokeMethod(window->ui().displayTimer, "timeout");
    EXPECT_TRUE(window->ui().PnlMsgs->isVisible());
    EXPECT_FALSE(window->ui().slideOutTimer->isActive());
    EXPECT_EQ(window->ui().PnlMsgs->y(), shown);
    window->ui().EdtEnlace->setEnabled(true);

    // A new message while sliding out slides back in with its text.
    window->OcultarPnlMsgs();
    EXPECT_TRUE(window->ui().slideOutTimer->isActive());
    ASSERT_TRUE(waitUntil([&] { return window->ui().PnlMsgs->y() > shown; }, 3000));
    window->showMessage(u"Second"_qs, 1);
    EXPECT_FALSE(window->ui().slideOutTimer->isActive());
    EXPECT_TRUE(window->ui().slideInTimer->isActive());
    EXPECT_EQ(window->ui().LblMensaje->text(), u"Second"_qs);
    ASSERT_TRUE(waitUntil([&] { return window->ui().displayTimer->isActive(); }, 3000));

    // The hide button hides the strip at once and puts it back at parked without sliding.
    window->ui().BtnOcultar2->click();
    EXPECT_FALSE(window->ui().PnlMsgs->isVisible());
    EXPECT_EQ(window->ui().PnlMsgs->y(), parked);
}

// A failure's headline, cause and fix are never cut: whole on up to three lines, or the headline
// with a "Details" link to the whole text. What a tool said shows as the characters it wrote.
TEST_F(MainWindow, AFailureIsShownWholeInTheMessageStrip)
{
    auto window = openWindow();
    const FrmVelloraUi &ui = window->ui();
    const int clientHeight = ui.client->height();
    const QString headline = u"No downloadable formats were found for this video."_qs;
    // The cause holds markup. The strip shows it as plain text, character for character, and never
    // renders it.
    const QString cause = u"Cause: <img src=\"/etc/vellora.png\"><b>no</b> answer."_qs;
    const QString fix = u"Check your internet connection, then try again."_qs;
    window->messageStrip().showWithCause(headline, MessageStrip::Warning, cause, fix);
    // Headline, cause and remedy are joined with newlines when they fit on three lines; then no
    // details link shows.
    EXPECT_EQ(ui.LblMensaje->text(), headline + u'\n' + cause + u'\n' + fix);
    EXPECT_EQ(ui.LblMensaje->textFormat(), Qt::PlainText);
    EXPECT_TRUE(window->messageStrip().details().isEmpty());
    EXPECT_FALSE(ui.LblDetalles->isVisibleTo(ui.PnlMsgs));
    // The label is at least as tall as its wrapped text needs and ends inside the panel.
    EXPECT_GE(ui.LblMensaje->height(), ui.LblMensaje->heightForWidth(ui.LblMensaje->width()));
    EXPECT_LE(ui.LblMensaje->geometry().bottom(), ui.PnlMsgs->height());
    ASSERT_TRUE(waitUntil([&] { return ui.displayTimer->isActive(); }, 5000));
    // Once it is fully in, the panel's bottom edge meets the client's bottom edge.
    EXPECT_EQ(ui.PnlMsgs->y() + ui.PnlMsgs->height(), clientHeight);

    // A cause too long for three lines: the headline and the link to everything.
    const QString longCause = u"Cause: "_qs + u"the extractor said something long "_qs.repeated(12);
    window->messageStrip().showWithCause(headline, MessageStrip::Warning, longCause, fix);
    EXPECT_EQ(ui.LblMensaje->text(), headline);
    EXPECT_TRUE(ui.LblDetalles->isVisibleTo(ui.PnlMsgs));
    EXPECT_EQ(window->messageStrip().details(), headline + u'\n' + longCause + u'\n' + fix);
    // The details link sits right after the headline's text and left of the hide button.
    EXPECT_LE(ui.LblDetalles->geometry().right(), ui.BtnOcultar2->x());
    EXPECT_GE(ui.LblDetalles->x(), ui.LblMensaje->x() + ui.LblMensaje->fontMetrics().horizontalAdvance(headline));
    QString shown;
    // A temporary handler keeps the text of the box that the details link opens.
    setMessageBoxHandler([&shown](const MessageBoxRequest &request) {
        shown = request.text;
        return MessageAnswer::Ok;
    });
    // Emitting linkActivated does what a click on the link would do.
    Q_EMIT ui.LblDetalles->linkActivated(u"details"_qs);
    setMessageBoxHandler({});
    EXPECT_EQ(shown, window->messageStrip().details());
    ASSERT_TRUE(waitUntil([&] { return ui.displayTimer->isActive(); }, 5000));
    EXPECT_EQ(ui.PnlMsgs->y() + ui.PnlMsgs->height(), clientHeight);

    // A plain message afterwards takes one line again, in place.
    window->showMessage(u"plain"_qs, 1);
    EXPECT_FALSE(ui.LblDetalles->isVisibleTo(ui.PnlMsgs));
    // A plain message shrinks the panel back to one line, 25 high, still aligned to the bottom.
    EXPECT_EQ(ui.PnlMsgs->height(), 25);
    EXPECT_EQ(ui.PnlMsgs->y() + ui.PnlMsgs->height(), clientHeight);
}

TEST_F(MainWindow, FirstStartCentresAndWritesSettings)
{
    auto window = openWindow();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // Centred with the size the window had before it was first shown, frame not yet drawn.
    EXPECT_NEAR(window->x(), (screen.width() - window->frameGeometry().width()) / 2, 8);
    EXPECT_NEAR(window->y(), (screen.height() - window->frameGeometry().height()) / 2, 40);
    const ConfigFile settings = config();
    EXPECT_TRUE(QFileInfo::exists(settings.path()));
    // On first start, top and left are stored empty. The download folder defaults to a folder
    // under documents and is created.
    EXPECT_EQ(settings.LeerArchivoConfig(SettingNames::kWindowTop), QString());
    EXPECT_EQ(settings.LeerArchivoConfig(SettingNames::kWindowLeft), QString());
    EXPECT_EQ(settings.LeerArchivoConfig(SettingNames::kDownloadFolder),
              world.folders().documentsFolder + u"Vellora Downloads/"_qs);
    EXPECT_TRUE(QFileInfo(window->downloadFolder).isDir());
    EXPECT_TRUE(window->ui().MnuMinimizar->isChecked());
    EXPECT_EQ(window->ui().MnuArchivo->title(), u"File"_qs);
}

TEST_F(MainWindow, StoredSettingsApplied)
{
    const ConfigFile settings = config();
    settings.EscribirArchivoConfig(SettingNames::kRememberPosition, u"1"_qs);
    settings.EscribirArchivoConfig(SettingNames::kWindowTop, u"100"_qs);
    settings.EscribirArchivoConfig(SettingNames::kWindowLeft, u"120"_qs);
    settings.EscribirArchivoConfig(SettingNames::kAlwaysOnTop, u"1"_qs);
    settings.EscribirArchivoConfig(SettingNames::kMinimizeInsteadOfExit, u"0"_qs);
    settings.EscribirArchivoConfig(SettingNames::kLanguage, u"Español (Spanish)"_qs);
    auto window = openWindow();
    EXPECT_EQ(window->pos(), QPoint(120, 100));
    EXPECT_TRUE(window->ui().MnuRecordarPosicionVentana->isChecked());
    EXPECT_TRUE(window->ui().MnuSiempreVisible->isChecked());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window->ui().MnuMinimizar->isChecked());
    EXPECT_EQ(window->ui().MnuArchivo->title(), u"Archivo"_qs);
    EXPECT_EQ(window->ui().PopItemSalir->text(), u"Salir"_qs);
    EXPECT_EQ(window->ui().MnuAcercaDe->text(), u"Acerca de Vellora..."_qs);
    // text looks up a key in the loaded language file, here the Spanish one.
    EXPECT_EQ(window->text(u"FrmAbout_Label2_Caption"_qs), u"Versión 20.1.1.119"_qs);

    // A top value that is not a number is not kept. Opening a second window replaces it with a
    // non-empty value.
    settings.EscribirArchivoConfig(SettingNames::kWindowTop, u"abc"_qs);
    auto centred = openWindow();
    EXPECT_NE(settings.LeerArchivoConfig(SettingNames::kWindowTop), u"abc"_qs);
    EXPECT_FALSE(settings.LeerArchivoConfig(SettingNames::kWindowTop).isEmpty());
}

TEST_F(MainWindow, OptionsWriteTheirSettings)
{
    auto window = openWindow();
    // Each trigger toggles its option and writes the setting at once.
    window->ui().MnuSiempreVisible->trigger();
    EXPECT_EQ(config().LeerArchivoConfig(SettingNames::kAlwaysOnTop), u"1"_qs);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    window->ui().MnuMinimizar->trigger();
    // Minimise is checked by default, so this trigger clears it and writes "0".
    EXPECT_EQ(config().LeerArchivoConfig(SettingNames::kMinimizeInsteadOfExit), u"0"_qs);
    window->ui().MnuRecordarPosicionVentana->trigger();
    // Turning on position memory writes the current frame left at once; a later move writes the
    // new left again.
    EXPECT_EQ(config().LeerArchivoConfig(SettingNames::kRememberPosition), u"1"_qs);
    EXPECT_EQ(config().LeerArchivoConfig(SettingNames::kWindowLeft), QString::number(window->frameGeometry().left()));
    window->move(window->x() + 7, window->y() + 5);
    ASSERT_TRUE(waitUntil([&] {
        return config().LeerArchivoConfig(SettingNames::kWindowLeft) == QString::number(window->frameGeometry().left());
    }));
}

TEST_F(MainWindow, LanguageMenuSwitchesTexts)
{
    auto window = openWindow();
    QAction *spanish = nullptr;
    QAction *more = nullptr;
    for (QAction *item : window->ui().MnuIdioma->actions()) {
        if (item->text() == u"Español (Spanish)"_qs)
            spanish = item;
        // The item whose data is 1 is the entry that opens the languages folder.
        if (item->data().toInt() == 1)
            more = item;
    }
    ASSERT_TRUE(spanish);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->text(), u"Translate to More Languages..."_qs);
    spanish->trigger();
    EXPECT_EQ(config().LeerArchivoConfig(SettingNames::kLanguage), u"Español (Spanish)"_qs);
    EXPECT_EQ(window->ui().MnuOpciones->title(), u"Opciones"_qs);
    EXPECT_EQ(window->ui().EdtEnlace->placeholderText(), u"Escribe o pega aquí el enlace de un video de YouTube"_qs);
    EXPECT_EQ(more->text(), u"Traducir a más idiomas..."_qs);
    EXPECT_TRUE(spanish->isChecked());
    EXPECT_EQ(window->ui().MnuPrereqs->title(), u"Programas recomendados"_qs);
    more->trigger();
    // The last URL opened is the temporary languages folder.
    EXPECT_EQ(opened.last(), QUrl::fromLocalFile(world.folders().languagesFolder));
}

TEST_F(MainWindow, CloseMinimisesWhileTheTrayIconIsShown)
{
    // A tray is reported available, so close only minimises the window while minimising is chosen.
    setTrayAvailability([] { return true; });
    auto window = openWindow();
    ASSERT_TRUE(window->ui().MnuMinimizar->isChecked());
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMinimized());
    // Exit hides the window and the tray icon even while minimising is chosen.
    window->ui().MnuSalir->trigger();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->ui().trayIcon->isVisible());
    setTrayAvailability({});
}

TEST_F(MainWindow, WithoutATrayCloseEndsTheWindowEvenWhenMinimisingIsChosen)
{
    // Without a tray, close hides the window. The option stays checked and no setting is written.
    setTrayAvailability([] { return false; });
    auto window = openWindow();
    ASSERT_TRUE(window->ui().MnuMinimizar->isChecked());
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->ui().MnuMinimizar->isChecked());
    EXPECT_EQ(config().LeerArchivoConfig(SettingNames::kMinimizeInsteadOfExit), QString());
    setTrayAvailability({});
}

TEST_F(MainWindow, ClosingDuringASilentPageFetchEndsTheAnalysisAtOnce)
{
    // The silent route takes the request and never answers, so the page fetch would hang without a
    // close.
    server.route("/watch", HttpRoute{.silent = true});
    setTrayAvailability([] { return false; });
    auto window = openWindow();
    window->analyseLink(u"https://youtu.be/TypicalVid1"_qs, LinkInput::Typed);
    ASSERT_TRUE(waitUntil([&] { return server.requests("/watch") > 0; }, 5000));
    ASSERT_TRUE(window->analysis().IsRunning());
    // close stops the analysis before it returns. Once the window is destroyed, the cache folder
    // no longer exists.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->analysis().IsRunning());
    EXPECT_FALSE(window->isVisible());
    window.reset();
    EXPECT_FALSE(QFileInfo::exists(world.folders().cacheFolder));
    setTrayAvailability({});
}

TEST_F(MainWindow, AlwaysOnTopKeepsTheNativeWindowAndTheFocus)
{
    auto window = openWindow();
    window->ui().EdtEnlace->setFocus();
    ASSERT_TRUE(waitUntil([&] { return window->ui().EdtEnlace->hasFocus(); }, 3000));
    // The native handle and the geometry are kept, so toggling stays-on-top keeps the same native
    // window, and the link box keeps the focus.
    const WId native = window->winId();
    const QRect placed = window->geometry();
    window->ui().MnuSiempreVisible->trigger();
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(window->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    window->ui().MnuSiempreVisible->trigger();
    EXPECT_FALSE(window->windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->winId(), native);
    EXPECT_EQ(window->geometry(), placed);
    EXPECT_TRUE(window->ui().EdtEnlace->hasFocus());
}

TEST_F(MainWindow, DownloadFolderAndHistoryManagerLiveInTheOptionsMenu)
{
    auto window = openWindow();
    const QList<QAction *> options = window->ui().MnuOpciones->actions();
    EXPECT_TRUE(options.contains(window->ui().MnuDestFolder));
    EXPECT_TRUE(options.contains(window->ui().MnuHistorial->menuAction()));
    EXPECT_FALSE(window->ui().MnuArchivo->actions().contains(window->ui().MnuDestFolder));
    EXPECT_EQ(window->ui().MnuDestFolder->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
}

TEST_F(MainWindow, VariantRowTooltipNamesTheLabelWithoutItsLeadingBlank)
{
    auto window = openWindow();
    window->analyseLink(u"https://youtu.be/TypicalVid1"_qs, LinkInput::Typed);
    ASSERT_TRUE(analysisEnds(*window));
    ASSERT_GT(window->ui().LstFormatos->topLevelItemCount(), 2);
    // Row 2 is " MP4 1080p FHD"; its tooltip drops the leading blank.
    EXPECT_EQ(window->ui().LstFormatos->topLevelItem(2)->toolTip(0), u"Download video as:\nMP4 1080p FHD"_qs);
}

TEST_F(MainWindow, HistoryDropDownFollowsTyping)
{
    HistoryStore history(world.folders());
    history.AgregarEnHistorial(u"abcdefghijk"_qs, u"Été en Provence"_qs);
    // A 60-character title is listed as a blank, its first 50 characters and "...".
    history.AgregarEnHistorial(u"zyxwvutsrqp"_qs, QString(60, u'x'));
    auto window = openWindow();
    // "ete" must match only "Été", without regard to accents. Appending "zzz" makes "etezzz",
    // which matches nothing, so the panel hides and shows "0 results".
    QTest::keyClicks(window->ui().EdtEnlace, u"ete"_qs);
    EXPECT_TRUE(window->ui().PnlHistorial->isVisible());
    ASSERT_EQ(window->ui().LstHistorial->count(), 1);
    EXPECT_EQ(window->ui().historyCount->text(), u"1 result"_qs);
    QTest::keyClicks(window->ui().EdtEnlace, u"zzz"_qs);
    EXPECT_FALSE(window->ui().PnlHistorial->isVisible());
    EXPECT_EQ(window->ui().historyCount->text(), u"0 results"_qs);

    window->ui().EdtEnlace->clear();
    window->historyDropDown().hide();
    // With the box empty, the history button lists every entry.
    window->ui().BtnHistorial->click();
    ASSERT_TRUE(window->ui().PnlHistorial->isVisible());
    ASSERT_EQ(window->ui().LstHistorial->count(), 2);
    EXPECT_EQ(window->ui().LstHistorial->item(0)->text(), u" "_qs + QString(50, u'x') + u"..."_qs);
    EXPECT_EQ(window->ui().historyCount->text(), u"2 videos in History"_qs);
}

TEST_F(MainWindow, ClickOnAVariantDownloadsItAndTheRowThenPlaysIt)
{
    auto window = openWindow();
    window->analyseLink(u"https://www.youtube.com/watch?v=TypicalVid1"_qs, LinkInput::Typed);
    ASSERT_TRUE(analysisEnds(*window));
    const int row = int(rowLabels(*window).indexOf(u" 3GP 144p"_qs));
    ASSERT_GE(row, 0);
    QTreeWidget *list = window->ui().LstFormatos;
    const QPoint place = list->visualItemRect(list->topLevelItem(row)).center();
    // A click on the row starts its download and clears the selection. The history menu stays
    // disabled while the downloads window exists.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    TFrmDownloading *downloads = TFrmDownloading::instance();
    ASSERT_NE(downloads, nullptr);
    EXPECT_FALSE(window->ui().MnuHistorial->menuAction()->isEnabled());
    ASSERT_TRUE(waitUntil([downloads] { return downloads->job().state() == DownloadJobState::Ended; }, 30000));
    EXPECT_EQ(downloads->job().outcome(), DownloadOutcome::Done);
    // The file is named from the title, with "&" turned into "_", plus the resolution and
    // extension.
    const QString file = window->downloadFolder + u"Fish _ Chips (144p).3gp"_qs;
    EXPECT_EQ(window->variantRows.at(row).downloadedFile, file);
    EXPECT_EQ(window->variantRows.at(row).icon, FormatEntry::Play);
    EXPECT_TRUE(QFileInfo::exists(file));

    downloads->close();
    ASSERT_TRUE(waitUntil([] { return TFrmDownloading::instance() == nullptr; }));
    EXPECT_TRUE(window->ui().MnuHistorial->menuAction()->isEnabled());
    // Desktop calls are answered true. A second click on the same row now plays the file: no
    // downloads window opens, and the file's URL goes through the shell.
    setDesktopCallHandler([](const QString &, const QVariantList &) { return true; });
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place);
    EXPECT_EQ(TFrmDownloading::instance(), nullptr);
    EXPECT_TRUE(waitUntil([this, file] { return opened.contains(QUrl::fromLocalFile(file)); }));
    setDesktopCallHandler({});
}

} // namespace
