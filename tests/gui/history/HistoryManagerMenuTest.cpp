/*
 * Runs the whole main window with real language files and drives the history sub-menu, the clean
 * dialog and the history drop-down. Entries are put in through HistoryStore or an imported file,
 * and dialogs and message boxes are answered by process-wide handlers. The tests then read the
 * drop-down rows, their icons and tooltips, the button hint and the files on disk. TearDown clears
 * the handlers so that no later test calls into a finished one.
 */
#include "app/FrmVellora.h"

#include "widgets/Pictures.h"
#include "history/FrmHistorial.h"
#include "history/HistoryStore.h"
#include "history/Thumbnail.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBoxes.h"
#include "support/TestFolders.h"

#include <QAction>
#include <QApplication>
#include <QHelpEvent>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The test folders are combined with the running OS version, the standard site addresses and the
// shipped component digests.
AppEnvironment environmentFor(const TestFolders &world)
{
    return {world.folders(), OsVersion::current(), SiteAddresses::standard(), ComponentDigests::shipped()};
}

class HistoryManagerMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window reads its texts from the languages folder, so both language files are copied
        // there from the application directory; the English captions checked below come from them.
        for (const QString &language : {u"English.txt"_qs, u"Spanish.txt"_qs})
            writeFile(world.folders().languagesFolder + language,
                      readFile(QStringLiteral(VELLORA_APP_DIR "/Languages/") + language));
    }
    void TearDown() override
    {
        setFileDialogHandler({});
        setMessageBoxHandler({});
    }
    TestFolders world;
};

// Import through the sub-menu, confirmed; the drop-down then lists the imported entries, with the
// placeholder picture where no thumbnail is cached.
TEST_F(HistoryManagerMenu, ImportedEntriesShowInTheDropDownWithPlaceholders)
{
    TFrmVellora window(environmentFor(world));
    window.show();
    // This entry is there only to show that the import replaces it: three rows appear afterwards,
    // not four.
    HistoryStore(world.folders()).AgregarEnHistorial(u"old"_qs, u"Old entry"_qs);
    const QString source = world.root() + u"backup.vlhist"_qs;
    writeFile(source, "cached>Has a thumbnail\n../../x>Hostile id\nplain>No thumbnail\n");
    QImage picture(320, 180, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Only "cached" gets a real picture; the other two ids have no file in the thumbnail folder.
    writeFile(world.folders().thumbnailFolder + u"cached.jpg"_qs, encodeJpeg(picture));
    int questions = 0;
    setFileDialogHandler([&](const FileDialogRequest &) { return source; });
    setMessageBoxHandler([&](const MessageBoxRequest &) {
        ++questions;
        return MessageAnswer::Yes;
    });

    window.ui().MnuImportarHistorial->trigger();
    EXPECT_EQ(questions, 1);
    // The drop-down is filled when it is opened, after the import.
    window.ui().BtnHistorial->click();

    ASSERT_TRUE(window.ui().PnlHistorial->isVisible());
    ASSERT_EQ(window.ui().LstHistorial->count(), 3);
    // Drop-down rows keep the file order and start with one blank before the title.
    EXPECT_EQ(window.ui().LstHistorial->item(0)->text(), u" Has a thumbnail"_qs);
    EXPECT_EQ(window.ui().LstHistorial->item(1)->text(), u" Hostile id"_qs);
    EXPECT_EQ(window.ui().LstHistorial->item(2)->text(), u" No thumbnail"_qs);
    // Both pictures are converted to RGB32 at 80x45, so pixel format differences cannot affect the
    // comparison.
    const QImage placeholder = Pictures::defaultThumbnail(80, 45).toImage().convertToFormat(QImage::Format_RGB32);
    auto shown = [&](int row) {
        return window.ui().LstHistorial->item(row)->icon().pixmap(80, 45).toImage().convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_NE(shown(0), placeholder);
    // The id that climbs out of the folder shows the placeholder just like an id with no cached
    // file.
    EXPECT_EQ(shown(1), placeholder);
    EXPECT_EQ(shown(2), placeholder);
}

// Both rows start ticked, so the history file goes. The thumbnail of the window's current video
// stays while the other is removed.
TEST_F(HistoryManagerMenu, CleanFromTheMenuKeepsTheCurrentVideosThumbnail)
{
    TFrmVellora window(environmentFor(world));
    window.show();
    HistoryStore store(world.folders());
    store.AgregarEnHistorial(u"gone"_qs, u"Gone"_qs);
    store.AgregarEnHistorial(u"shown"_qs, u"Shown"_qs);
    writeFile(world.folders().thumbnailFolder + u"gone.jpg"_qs, "jpeg");
    writeFile(world.folders().thumbnailFolder + u"shown.jpg"_qs, "jpeg");
    window.currentVideoId = u"shown"_qs;
    setMessageBoxHandler([](const MessageBoxRequest &) { return MessageAnswer::Yes; });

    window.ui().MnuLimpiarHistorial->trigger();
    auto *dialog = window.findChild<TFrmHistorial *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &window);
    dialog->BtnLimpiar->click();

    EXPECT_FALSE(QFileInfo::exists(store.path()));
    EXPECT_FALSE(QFileInfo::exists(world.folders().thumbnailFolder + u"gone.jpg"_qs));
    EXPECT_TRUE(QFileInfo::exists(world.folders().thumbnailFolder + u"shown.jpg"_qs));
}

TEST_F(HistoryManagerMenu, ImportedTitlesShowWithoutControlCharactersAndCut)
{
    TFrmVellora window(environmentFor(world));
    window.show();
    // The first title holds an escape character, a tab and a reversing mark; the second is 200000
    // characters long.
    const QByteArray hostile = "esc>Red\x1B[31m title\tand\xE2\x80\xAE reversed\n"
                               "long>" + QByteArray(200000, 'w') + "\n";
    writeFile(HistoryStore(world.folders()).path(), hostile);
    window.ui().BtnHistorial->click();
    ASSERT_EQ(window.ui().LstHistorial->count(), 2);
    // The escape, the tab and the reversing mark each became one blank, after the row's leading
    // blank.
    EXPECT_EQ(window.ui().LstHistorial->item(0)->text(), u" Red [31m title and  reversed"_qs);
    for (int row = 0; row < 2; ++row) {
        // Each row's text and its tooltip are both checked for length and for the two forbidden
        // characters.
        for (const QString &shown : {window.ui().LstHistorial->item(row)->text(), window.ui().LstHistorial->item(row)->toolTip()}) {
            EXPECT_LT(shown.size(), 400);
            EXPECT_FALSE(shown.contains(QChar(0x1B)));
            EXPECT_FALSE(shown.contains(QChar(0x202E)));
        }
    }
}

// A tool-tip event is sent as a hover would send it, and the button's toolTip is read afterwards,
// so a hint set while that event is handled is also seen.
QString hintOf(QToolButton *button)
{
    QHelpEvent hover(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(button, &hover);
    return button->toolTip();
}

TEST_F(HistoryManagerMenu, HistoryButtonHintFollowsTheDropDownAndHidingEmptiesIt)
{
    TFrmVellora window(environmentFor(world));
    window.show();
    HistoryStore(world.folders()).AgregarEnHistorial(u"id1"_qs, u"One"_qs);
    EXPECT_EQ(hintOf(window.ui().BtnHistorial), u"Show History"_qs);

    window.ui().BtnHistorial->click();
    ASSERT_TRUE(window.ui().PnlHistorial->isVisible());
    EXPECT_EQ(window.ui().LstHistorial->count(), 1);
    EXPECT_EQ(hintOf(window.ui().BtnHistorial), u"Hide History"_qs);

    // Hiding the drop-down also clears its rows, so the count drops from 1 to 0.
    window.ui().BtnHistorial->click();
    EXPECT_FALSE(window.ui().PnlHistorial->isVisible());
    EXPECT_EQ(window.ui().LstHistorial->count(), 0);
    EXPECT_EQ(hintOf(window.ui().BtnHistorial), u"Show History"_qs);
}

} // namespace
