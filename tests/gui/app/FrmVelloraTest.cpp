/*
 * Tests TFrmVellora as built from an AppEnvironment: its caption, widget sizes and positions, menu
 * texts, and which prerequisite entries an OS version shows. It also covers restoring from
 * minimised and the clean-up left done once the window is destroyed. Each test builds its own
 * TestFolders, so file effects stay inside a temporary tree. environmentFor fills the rest of the
 * environment with the standard sites and the shipped digests.
 */
#include "app/FrmVellora.h"
#include "app/MainWindowBehaviour.h"
#include "download/FrmDownloading.h"

#include "support/TestFolders.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// os defaults to the running system; a test passes another version to see the entries change.
AppEnvironment environmentFor(const TestFolders &world, OsVersion os = OsVersion::current())
{
    return {world.folders(), os, SiteAddresses::standard(), ComponentDigests::shipped()};
}

TEST(FrmVellora, CreatedWithCaptionSizesAndInitialLook)
{
    TestFolders world;
    TFrmVellora window(environmentFor(world));
    window.show();

    EXPECT_EQ(window.windowTitle(), u"Vellora 2025 v20.1.1.119"_qs);
    EXPECT_EQ(window.ui().client->size(), QSize(511, 251));
    EXPECT_EQ(window.ui().downloadProgressLine->size(), QSize(320, 2));
    EXPECT_EQ(window.ui().ImgThumbVideo->size(), QSize(320, 180));
    EXPECT_EQ(window.ui().busyPicture->size(), QSize(150, 150));
    EXPECT_EQ(window.ui().ImgBtnYTInfo->size(), QSize(16, 16));
    EXPECT_TRUE(window.behaviour().firstActivation);
    // jobValues is read through the class rather than a window, so it is state shared by the
    // download form. At this point it holds (-1, -1) for its last position, with no window open
    // and nothing running.
    EXPECT_EQ(TFrmDownloading::jobValues().lastWindowPosition, QPoint(-1, -1));
    EXPECT_FALSE(TFrmDownloading::jobValues().windowOpen);
    EXPECT_FALSE(TFrmDownloading::jobValues().running);

    // Before any analysis only the start hint panel shows; the video panel, busy indicators and
    // history list stay hidden.
    EXPECT_FALSE(window.ui().PnlVideo->isVisible());
    EXPECT_FALSE(window.ui().busyPicture->isVisible());
    EXPECT_FALSE(window.ui().busyStatus->isVisible());
    EXPECT_TRUE(window.ui().PnlInfoInicio->isVisible());
    EXPECT_FALSE(window.ui().PnlHistorial->isVisible());
    EXPECT_TRUE(window.ui().MnuDestFolder->isEnabled());
    EXPECT_EQ(window.ui().EdtEnlace->placeholderText(), u"Type or paste here a YouTube video link"_qs);
}

TEST(FrmVellora, MessagePanelParkedBelowTheClientArea)
{
    TestFolders world;
    TFrmVellora window(environmentFor(world));
    window.show();
    EXPECT_FALSE(window.ui().PnlMsgs->isVisible());
    // The panel sits at y = 251, the client height, so it is parked just under the 511 x 251
    // client area, at the same width.
    EXPECT_EQ(window.ui().PnlMsgs->geometry(), QRect(0, 251, 511, 25));
    EXPECT_EQ(window.ui().ImgMsg1->x(), 12);
    EXPECT_EQ(window.ui().LblMensaje->x(), 37);
    // The close button ends 10 px from the right edge, and the label ends 4 px before the button.
    EXPECT_EQ(window.ui().BtnOcultar2->geometry().right() + 1, 511 - 10);
    EXPECT_EQ(window.ui().LblMensaje->geometry().right() + 1, window.ui().BtnOcultar2->x() - 4);
}

TEST(FrmVellora, HistoryDropDownHangsUnderTheLinkBox)
{
    TestFolders world;
    TFrmVellora window(environmentFor(world));
    // x sums the offsets of the toolbar frame, the toolbar and the link box. y puts the list's top
    // on the box's last pixel row (height - 1).
    const int left = window.ui().toolBarFrame->x() + window.ui().toolBar->x() + window.ui().EdtEnlace->x();
    const int top = window.ui().toolBar->y() + window.ui().EdtEnlace->y() + window.ui().EdtEnlace->height() - 1;
    EXPECT_EQ(window.ui().PnlHistorial->pos(), QPoint(left, top));
    EXPECT_EQ(window.ui().PnlHistorial->width(), window.ui().EdtEnlace->width());
    // The hide button ends 5 px inside the history bar's right edge.
    EXPECT_EQ(window.ui().BtnOcultar->geometry().right() + 1, window.ui().historyBar->width() - 5);
}

TEST(FrmVellora, MenusCarryTheirFormTexts)
{
    TestFolders world;
    TFrmVellora window(environmentFor(world));
    // Texts are compared exactly as the form defines them, English and Spanish mixed.
    const struct {
        QAction *action;
        const char16_t *text;
    } items[] = {
        {window.ui().MnuArchivo->menuAction(), u"File"},
        {window.ui().MnuSalir, u"Exit"},
        {window.ui().MnuOpciones->menuAction(), u"Options"},
        {window.ui().MnuIdioma->menuAction(), u"Idioma"},
        {window.ui().MnuDestFolder, u"Change Download Folder..."},
        {window.ui().MnuHistorial->menuAction(), u"History Manager"},
        {window.ui().MnuSiempreVisible, u"Always on Top"},
        {window.ui().MnuMinimizar, u"Minimizar en vez de salir"},
        {window.ui().MnuAyuda->menuAction(), u"Help"},
        {window.ui().MnuAcercaDe, u"About..."},
        {window.ui().PopItemMostrarAplicacion, u"Show"},
        {window.ui().PopItemSalir, u"Exit"},
    };
    for (const auto &item : items)
        EXPECT_EQ(item.action->text(), QString::fromUtf16(item.text));
    // Ctrl+W exits and F1 opens About.
    EXPECT_EQ(window.ui().MnuSalir->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(window.ui().MnuAcercaDe->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_TRUE(window.ui().MnuSiempreVisible->isCheckable());
    EXPECT_TRUE(window.ui().MnuRecordarPosicionVentana->isCheckable());
    EXPECT_TRUE(window.ui().MnuMinimizar->isCheckable());
}

TEST(FrmVellora, PrerequisiteEntriesAndStartHintFollowTheSystem)
{
    TestFolders world;
    // With OS version {6, 1, 7600}, the W7SP1, Firefox and codec pack entries show, the Chrome,
    // player and certificate entries are hidden, and the start hint sits at x = 61. On the current
    // system, Chrome and the player show, and W7SP1, Firefox and the codec pack are hidden.
    TFrmVellora seven(environmentFor(world, {6, 1, 7600}));
    EXPECT_TRUE(seven.ui().MnuW7SP1->isVisible());
    EXPECT_TRUE(seven.ui().MnuFirefox->isVisible());
    EXPECT_TRUE(seven.ui().MnuKLite->isVisible());
    EXPECT_FALSE(seven.ui().MnuChrome->isVisible());
    EXPECT_FALSE(seven.ui().MnuReproductor->isVisible());
    EXPECT_FALSE(seven.ui().MnuCerts->isVisible());
    EXPECT_EQ(seven.ui().PnlInfoInicio->x(), 61);

    TFrmVellora current(environmentFor(world));
    EXPECT_FALSE(current.ui().MnuW7SP1->isVisible());
    EXPECT_FALSE(current.ui().MnuFirefox->isVisible());
    EXPECT_TRUE(current.ui().MnuChrome->isVisible());
    EXPECT_TRUE(current.ui().MnuReproductor->isVisible());
    EXPECT_FALSE(current.ui().MnuKLite->isVisible()) << "no codec pack for our desktops' players";
    EXPECT_NE(current.ui().PnlInfoInicio->x(), 61);
}

TEST(FrmVellora, BroughtForwardRestoresFromMinimised)
{
    TestFolders world;
    TFrmVellora window(environmentFor(world));
    window.show();
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    // bringForward must undo the minimised state and leave the window visible.
    window.bringForward();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

TEST(FrmVellora, DestroyCleansCacheAndLeftoverFolders)
{
    TestFolders world;
    const AppFolders &folders = world.folders();
    // One file is left in the cache, plus two folders in the temporary folder whose names differ
    // in case.
    writeFile(folders.cacheFolder + u"piece.part"_qs, "p");
    writeFile(folders.temporaryFolder + u"_MEI12345/x"_qs, "x");
    writeFile(folders.temporaryFolder + u"_mei999/x"_qs, "x");
    {
        // Only the window's construction and destruction run; the clean-up must be done once it is
        // destroyed.
        TFrmVellora window(environmentFor(world));
    }
    // The whole cache folder goes. Of the leftovers, only the upper-case _MEI name is removed, so
    // the name match is case-sensitive.
    EXPECT_FALSE(QFileInfo::exists(folders.cacheFolder));
    EXPECT_FALSE(QFileInfo::exists(folders.temporaryFolder + u"_MEI12345"_qs));
    EXPECT_TRUE(QFileInfo::exists(folders.temporaryFolder + u"_mei999/x"_qs));
}

} // namespace
