// The download folder dialog offscreen: the folder picker and the message boxes answered by the
// test, the file browser recorded instead of opened.
#include "settings/FrmDestinationFolder.h"

#include "platform/FolderPicker.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"
#include "support/TestFolders.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test starts with the dialog shown on Current/, backed by a ConfigFile that stores Current/
// as the download folder. The handlers log picker start folders, message boxes as "caption|text",
// and opened URLs, and the picker replies with nextPick.
class DownloadFolderDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts.load(QStringLiteral(VELLORA_APP_DIR "/Languages/English.txt"));
        current = world.root() + QStringLiteral("Current/");
        QDir().mkpath(current);
        // config is declared before dialog, so the dialog, which receives *config, is destroyed
        // first.
        config = std::make_unique<ConfigFile>(world.folders());
        config->EscribirArchivoConfig(SettingNames::kDownloadFolder, current);
        setFolderPickerHandler([this](const QString &start, const FolderPicked &reply) {
            pickerStarts << start;
            reply(nextPick);
        });
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            // Caption and text are joined with '|' so one string can be checked with startsWith
            // for the caption and contains for the text.
            boxes << request.caption + u'|' + request.text;
            return MessageAnswer::Ok;
        });
        setShellHandler([this](const QUrl &url) {
            opened << url;
            return true;
        });
        dialog = std::make_unique<TFrmDestinationFolder>(texts, current, *config);
        dialog->OnConfirmed = [this](const QString &folder) { confirmed << folder; };
        dialog->show();
    }

    void TearDown() override
    {
        setFolderPickerHandler({});
        setMessageBoxHandler({});
        setShellHandler({});
    }

    // Reads the value back from the config file, so tests check what was written rather than what
    // the label shows.
    QString stored() const { return config->LeerArchivoConfig(SettingNames::kDownloadFolder); }
    void clickPathBar(Qt::MouseButton button) { QTest::mouseClick(dialog->LblDestino, button); }

    TestFolders world;
    LanguageTexts texts;
    QString current;
    std::unique_ptr<ConfigFile> config;
    std::unique_ptr<TFrmDestinationFolder> dialog;
    QString nextPick;
    QStringList pickerStarts;
    QStringList boxes;
    QList<QUrl> opened;
    QStringList confirmed;
};

TEST_F(DownloadFolderDialog, ShowsTheDownloadFolderAtItsSizeWithItsTexts)
{
    EXPECT_EQ(dialog->size(), QSize(TFrmDestinationFolder::kClientWidth, TFrmDestinationFolder::kClientHeight));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Download Folder"));
    EXPECT_EQ(dialog->BtnAceptar->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog->BtnCancelar->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog->PnlDestino->size(), QSize(409, 23));
    EXPECT_EQ(dialog->LblDestino->text(), folderForDisplay(current));
    // The tooltip is HTML, so it is converted to plain text before the comparison.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(dialog->LblDestino->toolTip()).toPlainText(), folderForDisplay(current));
}

TEST_F(DownloadFolderDialog, ALongPathIsShortenedInTheMiddleAndShownWholeInItsHint)
{
    // Four 30-character folders plus "Downloads" make a path far wider than the label can show.
    const QString deep = world.root() + QString(30, u'a') + u'/' + QString(30, u'b') + u'/' + QString(30, u'c')
        + u'/' + QString(30, u'd') + QStringLiteral("/Downloads");
    nextPick = deep;
    clickPathBar(Qt::LeftButton);

    EXPECT_EQ(QTextDocumentFragment::fromHtml(dialog->LblDestino->toolTip()).toPlainText(), deep);
    // U+2026 is the ellipsis; the middle is cut and the tail "Downloads" is kept.
    EXPECT_TRUE(dialog->LblDestino->text().contains(QChar(0x2026)));
    EXPECT_TRUE(dialog->LblDestino->text().endsWith(QStringLiteral("Downloads")));
    // The shortened text fits the label's width in pixels.
    EXPECT_LE(dialog->LblDestino->fontMetrics().horizontalAdvance(dialog->LblDestino->text()), dialog->LblDestino->width());
}

TEST_F(DownloadFolderDialog, ConfirmingAPickedFolderStoresItAndReportsIt)
{
    const QString picked = world.root() + QStringLiteral("Videos");
    QDir().mkpath(picked);
    // The pick carries a trailing slash; the label shows the folder without it, and the stored
    // value has exactly one.
    nextPick = picked + u'/';

    clickPathBar(Qt::LeftButton);
    // The picker opens on the displayed form of the current folder.
    ASSERT_EQ(pickerStarts, QStringList{folderForDisplay(current)});
    EXPECT_EQ(dialog->LblDestino->text(), picked);
    dialog->BtnAceptar->click();

    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(stored(), picked + u'/');
    EXPECT_EQ(confirmed, QStringList{picked + u'/'});
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(DownloadFolderDialog, ConfirmingAMissingFolderCreatesIt)
{
    // Neither Gone nor Gone/Again exists, so confirming must create two levels.
    const QString picked = world.root() + QStringLiteral("Gone/Again");
    nextPick = picked;
    clickPathBar(Qt::LeftButton);

    dialog->BtnAceptar->click();

    EXPECT_TRUE(QFileInfo(picked).isDir());
    EXPECT_EQ(stored(), picked + u'/');
    EXPECT_EQ(confirmed, QStringList{picked + u'/'});
}

TEST_F(DownloadFolderDialog, CancellingChangesNothing)
{
    const QString picked = world.root() + QStringLiteral("Videos");
    QDir().mkpath(picked);
    nextPick = picked;
    clickPathBar(Qt::LeftButton);

    // Escape rejects the dialog, so neither the stored value nor confirmed changes.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);

    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(stored(), current);
    EXPECT_TRUE(confirmed.isEmpty());
}

TEST_F(DownloadFolderDialog, CancellingThePickerLeavesThePathBarAsItWas)
{
    // The picker replies with an empty path, and the label keeps the current folder.
    nextPick.clear();
    clickPathBar(Qt::LeftButton);

    EXPECT_EQ(pickerStarts.size(), 1);
    EXPECT_EQ(dialog->LblDestino->text(), folderForDisplay(current));
}

// The root folder is shown as a single "/" and stored as "/", not "//".
TEST_F(DownloadFolderDialog, TheRootFolderIsShownAloneAndStoredWithOneSeparator)
{
    nextPick = QStringLiteral("/");
    clickPathBar(Qt::LeftButton);
    EXPECT_EQ(dialog->LblDestino->text(), QStringLiteral("/"));

    // The write check is replaced so that "/" is accepted here.
    dialog->FolderAcceptsFiles = [](const QString &) { return true; };
    dialog->BtnAceptar->click();

    EXPECT_EQ(stored(), QStringLiteral("/"));
}

TEST_F(DownloadFolderDialog, AnUnwritableFolderIsRefusedWithAMessageAndTheOldOneStays)
{
    // Root writes anywhere, so the write test runs as an unprivileged user here.
    const QString locked = world.root() + QStringLiteral("shared/locked");
    QDir().mkpath(locked);
    // Owner rwx and others r-x: the unprivileged user can enter the folder but not write in it.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                      | QFile::ExeOther);
    // The parent is opened to everyone so the unprivileged user can reach locked at all.
    openPathToEveryone(world.root() + QStringLiteral("shared"));
    // The write check runs FOLDER_CONFIRMER as an unprivileged user against the folder.
    dialog->FolderAcceptsFiles = [](const QString &folder) {
        return unprivilegedUserCanWrite(QStringLiteral(FOLDER_CONFIRMER), folder);
    };
    nextPick = locked;
    clickPathBar(Qt::LeftButton);

    dialog->BtnAceptar->click();

    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Folder Not Writable|")));
    EXPECT_TRUE(boxes.first().contains(locked));
    EXPECT_TRUE(dialog->isVisible()) << "the user may pick another folder";
    EXPECT_EQ(stored(), current);
    EXPECT_TRUE(confirmed.isEmpty());
}

TEST_F(DownloadFolderDialog, RightOrMiddleClickOpensTheShownFolderWhenItExists)
{
    clickPathBar(Qt::RightButton);
    // A middle click on the panel at (2,2) opens the folder too, which gives two recorded URLs.
    QTest::mouseClick(dialog->PnlDestino, Qt::MiddleButton, {}, QPoint(2, 2));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(folderForDisplay(current)));

    // Once the folder is deleted, a right click opens nothing and does not fall back to the
    // picker.
    QDir(current).removeRecursively();
    clickPathBar(Qt::RightButton);
    EXPECT_EQ(opened.size(), 2) << "a folder deleted meanwhile opens nothing";
    EXPECT_TRUE(pickerStarts.isEmpty());
}

TEST_F(DownloadFolderDialog, ADisabledOkConfirmsNothing)
{
    dialog->BtnAceptar->setEnabled(false);
    // Both Return and a direct call to the slot are ignored while OK is disabled.
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    dialog->BtnAceptarClick();

    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(confirmed.isEmpty());
}

} // namespace
