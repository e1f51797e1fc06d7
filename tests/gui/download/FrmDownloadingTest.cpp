// The download window and the variant list's clicks, offscreen: a stand-in main window with the
// link box and the variant list, the fake extractor writing real media pieces and the real ffmpeg.
#include "download/DownloadTexts.h"
#include "download/FrmDownloading.h"
#include "formats/VariantListActions.h"
#include "platform/DesktopFiles.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"
#include "platform/TaskbarProgress.h"
#include "settings/LanguageFiles.h"
#include "support/DownloadWorld.h"
#include "widgets/VistaProBar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace {

using namespace DownloadTexts;

// Makes one list row with the fixed id TypicalVid1 and a file name of "Clip" plus the suffix, so "
// (360p).mp4" gives "Clip (360p).mp4"; audio labels get the musical note icon and the rest get the
// film reel.
FormatEntry variant(const QString &label, const QString &suffix, const QString &primary, const QString &secondary = {})
{
    return {label, QStringLiteral("TypicalVid1"), QStringLiteral("Clip") + suffix, QStringLiteral("Clip"), primary,
            secondary, {}, VariantListActions::isAudioLabel(label) ? FormatEntry::MusicalNote : FormatEntry::FilmReel};
}

class DownloadWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts.load(QStringLiteral(VELLORA_APP_DIR "/Languages/English.txt"));
        main.setGeometry(200, 200, 511, 251);
        linkBox = new QLineEdit(&main);
        linkBox->setText(QStringLiteral("https://www.youtube.com/watch?v=TypicalVid1"));
        list = new QTreeWidget(&main);
        list->setGeometry(0, 30, 300, 200);
        list->setHeaderHidden(true);
        // Only the second row has a secondary code, so it is the one downloaded in two pieces and
        // merged; the progress "(1/2)" and the video-plus-audio stream checks below rely on that.
        rows = {variant(QStringLiteral(" MP4 360p"), QStringLiteral(" (360p).mp4"), QStringLiteral("18")),
                variant(QStringLiteral(" MP4 1080p FHD"), QStringLiteral(" (1080p).mp4"), QStringLiteral("137"),
                        QStringLiteral("140")),
                variant(QStringLiteral(" MP3 192k"), QStringLiteral(" (192k).mp3"), QStringLiteral("140"))};
        for (const FormatEntry &row : rows)
            new QTreeWidgetItem(list, {row.label});
        actions = std::make_unique<VariantListActions>(
            list, linkBox, &rows,
            VariantListActions::Hooks{[this](const QString &key) { return texts.text(key); },
                                      [](FormatEntry::Icon) { return QIcon(); },
                                      [] {},
                                      [this] { return world.downloadFolder(); },
                                      [] { return QStringLiteral("TypicalVid1"); },
                                      [] {},
                                      [this] { return host(); }});
        main.show();
        // Every message box is answered Ok at once and only its caption is kept, so nothing modal
        // blocks the test and refusals can be counted.
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            boxes << request.caption;
            return MessageAnswer::Ok;
        });
        // Opening a file or address records the URL instead of handing it to the desktop.
        setShellHandler([this](const QUrl &url) {
            opened << url;
            return true;
        });
        setDesktopCallHandler([](const QString &, const QVariantList &) { return true; });
        TaskbarProgress::instance().setRecorder([this](const QVariantMap &properties) { taskbar << properties; });
        // jobValues is shared across windows, so it is reset to keep one test's running or open
        // flags from leaking into the next.
        TFrmDownloading::jobValues() = {};
    }

    // The window is a single shared instance, so a job still running is cancelled and allowed up
    // to 20000 to stop before the window is deleted and the handlers are removed.
    void TearDown() override
    {
        if (TFrmDownloading *window = TFrmDownloading::instance()) {
            window->job().cancel();
            waitUntil([window] { return !window->running(); }, 20000);
            delete window;
        }
        setMessageBoxHandler({});
        setShellHandler({});
        setDesktopCallHandler({});
        TaskbarProgress::instance().setRecorder({});
    }

    // Connects the window's callbacks to fixture fields; markDownloaded is forwarded to the list
    // actions so a finished row gets its file path and play icon.
    DownloadWindowHost host()
    {
        DownloadWindowHost host;
        host.mainWindow = &main;
        host.folders = world.folders();
        host.sites = SiteAddresses::standard();
        host.text = [this](const QString &key) { return texts.text(key); };
        host.hidePopups = [] {};
        host.setMenusEnabled = [this](bool enabled) { menusEnabled = enabled; };
        host.setFolderChoiceEnabled = [](bool) {};
        host.setGauge = [this](int position) { gauge = position; };
        host.addToHistory = [this](const QString &id, const QString &) { history << id; };
        host.markDownloaded = [this](const FormatEntry &row, const QString &path) { actions->markDownloaded(row, path); };
        return host;
    }

    // Clicks the centre of the row's rectangle in viewport coordinates, the same path a real mouse
    // click on the list takes.
    void click(int row)
    {
        const QRect place = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place.center());
    }

    TFrmDownloading *window() const { return TFrmDownloading::instance(); }

    // False while no window exists, so waiting on it also covers the moment before the first
    // window has opened.
    bool ended() const { return window() && window()->job().state() == DownloadJobState::Ended; }

    DownloadWorld world;
    LanguageTexts texts;
    QWidget main;
    QLineEdit *linkBox = nullptr;
    QTreeWidget *list = nullptr;
    QList<FormatEntry> rows;
    std::unique_ptr<VariantListActions> actions;
    QStringList boxes;
    QList<QUrl> opened;
    QList<QVariantMap> taskbar;
    QStringList history;
    bool menusEnabled = true;
    int gauge = -1;
};

// Row 1 is the two-piece 1080p variant; the click must clear the selection, move focus off the
// list, disable the menus and add the id to history before the download has finished.
TEST_F(DownloadWindow, ClickDownloadsAndTheRowThenPlaysItsFile)
{
    click(1);
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_TRUE(linkBox->hasFocus() || QApplication::focusWidget() != list);
    EXPECT_FALSE(menusEnabled);
    EXPECT_EQ(history, QStringList{QStringLiteral("TypicalVid1")});
    ASSERT_TRUE(waitUntil([this] { return ended(); }, 60000));
    TFrmDownloading *w = window();
    EXPECT_EQ(w->windowTitle(), texts.text(kComplete));
    EXPECT_EQ(w->Label2->text(), texts.text(kComplete2));
    EXPECT_TRUE(w->BtnPlay->isVisible());
    EXPECT_EQ(w->BtnCancelar->text(), texts.text(kClose));
    EXPECT_EQ(w->VistaProBar1->Position(), 100);
    EXPECT_FALSE(TFrmDownloading::jobValues().running);
    const QString file = world.downloadFolder() + QStringLiteral("Clip (1080p).mp4");
    EXPECT_EQ(rows[1].downloadedFile, file);
    EXPECT_EQ(rows[1].icon, FormatEntry::Play);
    // The merged file must hold one video stream followed by one audio stream.
    EXPECT_EQ(streamKinds(file), ::texts({"video", "audio"}));
    EXPECT_TRUE(VariantListActions::tooltip(rows[1], [this](const QString &key) { return texts.text(key); })
                    .startsWith(texts.text(kPlayVideoAs).left(5)));
    EXPECT_FALSE(taskbar.isEmpty());

    // Once the row has a downloaded file, a second click opens that file through the shell instead
    // of starting a new download, so the job stays Ended.
    click(1);
    ASSERT_TRUE(waitUntil([this] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened.last(), QUrl::fromLocalFile(file));
    EXPECT_EQ(window()->job().state(), DownloadJobState::Ended);
}

// A row whose recorded file no longer exists falls back to the film reel icon and starts a fresh
// download on its next click.
TEST_F(DownloadWindow, RowWhoseFileHasGoneDownloadsAgain)
{
    click(0);
    ASSERT_TRUE(waitUntil([this] { return ended(); }, 60000));
    ASSERT_EQ(rows[0].icon, FormatEntry::Play);
    QFile::remove(rows[0].downloadedFile);
    world.setExtractor({{}, 100, 50});
    click(0);
    EXPECT_EQ(rows[0].icon, FormatEntry::FilmReel);
    EXPECT_TRUE(window()->running());
}

// While a job runs, a click on another row only shows the busy box and leaves the running job and
// its target path unchanged.
TEST_F(DownloadWindow, ClickDuringARunningJobIsRefused)
{
    world.setExtractor({{}, 200, 50});
    click(0);
    ASSERT_TRUE(waitUntil([this] { return window() && window()->job().progress().barPosition() > 0; }));
    const QString runningFile = window()->job().finalPath();
    click(2);
    EXPECT_EQ(boxes, QStringList{texts.text(kBusyCaption)});
    EXPECT_EQ(window()->job().finalPath(), runningFile);
    EXPECT_TRUE(window()->running());
}

// The extractor writes its process id to pidFile, so after the cancel the test can check with
// kill(pid, 0) that the process has gone.
TEST_F(DownloadWindow, CancelShowsTheYellowOutcomeAndRestartWorks)
{
    const QString pidFile = world.root() + QStringLiteral("extractor.pid");
    world.setExtractor({{}, 200, 50, pidFile});
    click(1);
    ASSERT_TRUE(waitUntil([this] { return window()->job().progress().barPosition() > 0; }));
    EXPECT_TRUE(window()->Label2->text().contains(QStringLiteral("(1/2) -> ")));
    const pid_t pid = readFile(pidFile).trimmed().toInt();
    window()->BtnCancelar->click();
    ASSERT_TRUE(waitUntil([this] { return ended(); }));
    TFrmDownloading *w = window();
    EXPECT_EQ(w->VistaProBar1->Color(), QColor(255, 255, 0));
    // The bar keeps the position reached before the cancel, at least 2, and turns yellow.
    EXPECT_GE(w->VistaProBar1->Position(), 2);
    EXPECT_EQ(w->windowTitle(), texts.text(kCanceled));
    EXPECT_EQ(w->BtnOpen->text(), texts.text(kRestart));
    EXPECT_TRUE(QDir(world.downloadFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(waitUntil([pid] { return ::kill(pid, 0) != 0; }));

    world.setExtractor({});
    w->BtnOpen->click();
    ASSERT_TRUE(waitUntil([this] { return ended(); }, 60000));
    EXPECT_EQ(w->job().outcome(), DownloadOutcome::Done);
    EXPECT_EQ(w->VistaProBar1->Position(), 100);
}

// A failed extractor leaves a red bar, offers Retry, hides Play and leaves the row icon unchanged;
// after the retry succeeds, the row switches to Play.
TEST_F(DownloadWindow, ErrorShowsTheRedOutcomeAndRetryWorks)
{
    world.setExtractor({QStringLiteral("error")});
    click(0);
    ASSERT_TRUE(waitUntil([this] { return ended(); }, 60000));
    TFrmDownloading *w = window();
    EXPECT_EQ(w->VistaProBar1->Color(), QColor(255, 0, 0));
    EXPECT_EQ(w->windowTitle(), texts.text(kError));
    EXPECT_EQ(w->BtnOpen->text(), texts.text(kRetry));
    EXPECT_FALSE(w->BtnPlay->isVisible());
    EXPECT_EQ(rows[0].icon, FormatEntry::FilmReel);

    world.setExtractor({});
    w->BtnOpen->click();
    ASSERT_TRUE(waitUntil([this] { return ended(); }, 60000));
    EXPECT_EQ(w->job().outcome(), DownloadOutcome::Done);
    EXPECT_EQ(rows[0].icon, FormatEntry::Play);
}

// The first close returns false and only cancels; once the job has ended, a second close really
// closes, frees the shared instance and re-enables the menus.
TEST_F(DownloadWindow, CloseWhileRunningCancelsAndASecondCloseCloses)
{
    world.setExtractor({{}, 200, 50});
    click(0);
    ASSERT_TRUE(waitUntil([this] { return window()->job().progress().barPosition() > 0; }));
    TFrmDownloading *w = window();
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    ASSERT_TRUE(waitUntil([this] { return ended(); }));
    EXPECT_EQ(w->job().outcome(), DownloadOutcome::Canceled);
    w->move(40, 50);
    const QPoint moved = w->pos();
    EXPECT_TRUE(w->close());
    ASSERT_TRUE(waitUntil([] { return TFrmDownloading::instance() == nullptr; }));
    EXPECT_FALSE(TFrmDownloading::jobValues().windowOpen);
    EXPECT_TRUE(menusEnabled);

    // The next window opens at the spot the previous one was moved to, so the position is kept
    // across instances.
    click(0);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->pos(), moved);
}

TEST_F(DownloadWindow, LayoutAndFirstPlaceAtTheMainWindowsLowerRight)
{
    world.setExtractor({{}, 100, 50});
    click(0);
    TFrmDownloading *w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->size(), QSize(449, 129));
    EXPECT_EQ(w->VistaProBar1->geometry(), QRect(8, 56, 433, 17));
    EXPECT_EQ(w->BtnPlay->geometry(), QRect(147, 96, 94, 25));
    EXPECT_EQ(w->BtnOpen->geometry(), QRect(247, 96, 94, 25));
    EXPECT_EQ(w->BtnCancelar->geometry(), QRect(347, 96, 94, 25));
    EXPECT_EQ(w->VistaProBar1->MarqueeSize(), 40);
    EXPECT_EQ(w->VistaProBar1->MarqueeFade(), 30);
    EXPECT_TRUE(w->VistaProBar1->AltMode());
    EXPECT_EQ(w->Label3->text(), texts.text(kLabel3));
    const QRect mainPlace = main.geometry();
    // First placement is 31 in from the main window's right edge and 22 up from its bottom; with
    // the SetUp geometry that is x = 200 + 511 - 449 - 31 = 231 and y = 200 + 251 - 129 - 22 =
    // 300.
    EXPECT_EQ(w->pos(), QPoint(mainPlace.x() + mainPlace.width() - 449 - 31, mainPlace.y() + mainPlace.height() - 129 - 22));
    EXPECT_EQ(w->Label1->text(), QStringLiteral("Clip (360p).mp4"));
    // The tooltip is HTML, so it is reduced to plain text before its start is compared.
    EXPECT_TRUE(QTextDocumentFragment::fromHtml(w->Label1->toolTip()).toPlainText().startsWith(
        QStringLiteral(" Clip (360p).mp4 \n\n ")));
}

TEST_F(DownloadWindow, RetargetMovesTheFileAndASecondFileGetsANumber)
{
    click(0);
    ASSERT_TRUE(waitUntil([this] { return ended(); }, 60000));
    world.setExtractor({{}, 40, 20});
    // Clearing the recorded file makes the click download again rather than play, and since Clip
    // (360p).mp4 already exists the new file gets " (1)".
    rows[0].downloadedFile.clear();
    click(0);
    EXPECT_TRUE(window()->Label1->text().endsWith(QStringLiteral("(360p) (1).mp4")));
    const QString other = world.root() + QStringLiteral("Other/");
    // Retargeting mid-run moves the download to Other/, where no clash exists, so the final path
    // drops the " (1)" number.
    window()->retarget(other);
    ASSERT_TRUE(waitUntil([this] { return ended(); }, 60000));
    EXPECT_EQ(window()->job().finalPath(), other + QStringLiteral("Clip (360p).mp4"));
    EXPECT_TRUE(QFileInfo::exists(other + QStringLiteral("Clip (360p).mp4")));
}

} // namespace
