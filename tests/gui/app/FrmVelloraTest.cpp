#include "app/FrmVellora.h"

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
    EXPECT_EQ(window.Client->size(), QSize(511, 251));
    EXPECT_EQ(window.Gauge1->size(), QSize(320, 2));
    EXPECT_EQ(window.ImgThumbVideo->size(), QSize(320, 180));
    EXPECT_EQ(window.Image2->size(), QSize(150, 150));
    EXPECT_EQ(window.ImgBtnYTInfo->size(), QSize(16, 16));
    EXPECT_TRUE(window.firstActivation);
    EXPECT_EQ(window.lastDownloadWindowPosition, QPoint(-1, -1));
    EXPECT_FALSE(window.downloadWindowOpen);
    EXPECT_FALSE(window.downloadRunning);
    EXPECT_FALSE(window.taskbarProgressAvailable);
    EXPECT_EQ(window.openDialogFolder, world.folders().documentsFolder);

    EXPECT_FALSE(window.PnlVideo->isVisible());
    EXPECT_FALSE(window.Image2->isVisible());
    EXPECT_FALSE(window.Label3->isVisible());
    EXPECT_TRUE(window.PnlInfoInicio->isVisible());
    EXPECT_FALSE(window.PnlHistorial->isVisible());
    EXPECT_TRUE(window.MnuDestFolder->isEnabled());
    EXPECT_EQ(window.EdtEnlace->placeholderText(), u"Type or paste here a YouTube video link"_qs);
}

TEST(FrmVellora, MessagePanelParkedBelowTheClientArea)
{
    TestFolders world;
    TFrmVellora window(environmentFor(world));
    window.show();
    EXPECT_FALSE(window.PnlMsgs->isVisible());
    EXPECT_EQ(window.PnlMsgs->geometry(), QRect(0, 251, 511, 25));
    EXPECT_EQ(window.ImgMsg1->x(), 12);
    EXPECT_EQ(window.LblMensaje->x(), 37);
    EXPECT_EQ(window.BtnOcultar2->geometry().right() + 1, 511 - 10);
    EXPECT_EQ(window.LblMensaje->geometry().right() + 1, window.BtnOcultar2->x() - 4);
}

TEST(FrmVellora, HistoryDropDownHangsUnderTheLinkBox)
{
    TestFolders world;
    TFrmVellora window(environmentFor(world));
    const int left = window.CoolBar1->x() + window.ToolBar1->x() + window.EdtEnlace->x();
    const int top = window.ToolBar1->y() + window.EdtEnlace->y() + window.EdtEnlace->height() - 1;
    EXPECT_EQ(window.PnlHistorial->pos(), QPoint(left, top));
    EXPECT_EQ(window.PnlHistorial->width(), window.EdtEnlace->width());
    EXPECT_EQ(window.BtnOcultar->geometry().right() + 1, window.Panel1->width() - 5);
}

TEST(FrmVellora, MenusCarryTheirFormTexts)
{
    TestFolders world;
    TFrmVellora window(environmentFor(world));
    const struct {
        QAction *action;
        const char16_t *text;
    } items[] = {
        {window.MnuArchivo->menuAction(), u"File"},
        {window.MnuSalir, u"Exit"},
        {window.MnuOpciones->menuAction(), u"Options"},
        {window.MnuIdioma->menuAction(), u"Idioma"},
        {window.MnuDestFolder, u"Change Download Folder..."},
        {window.MnuHistorial->menuAction(), u"History Manager"},
        {window.MnuSiempreVisible, u"Always on Top"},
        {window.MnuMinimizar, u"Minimizar en vez de salir"},
        {window.MnuAyuda->menuAction(), u"Help"},
        {window.MnuAcercaDe, u"About..."},
        {window.PopItemMostrarAplicacion, u"Show"},
        {window.PopItemSalir, u"Exit"},
    };
    for (const auto &item : items)
        EXPECT_EQ(item.action->text(), QString::fromUtf16(item.text));
    EXPECT_EQ(window.MnuSalir->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(window.MnuAcercaDe->shortcut(), QKeySequence(Qt::Key_F1));
    EXPECT_TRUE(window.MnuSiempreVisible->isCheckable());
    EXPECT_TRUE(window.MnuRecordarPosicionVentana->isCheckable());
    EXPECT_TRUE(window.MnuMinimizar->isCheckable());
}

TEST(FrmVellora, PrerequisiteEntriesAndStartHintFollowTheSystem)
{
    TestFolders world;
    TFrmVellora seven(environmentFor(world, {6, 1, 7600}));
    EXPECT_TRUE(seven.MnuW7SP1->isVisible());
    EXPECT_TRUE(seven.MnuFirefox->isVisible());
    EXPECT_FALSE(seven.MnuChrome->isVisible());
    EXPECT_FALSE(seven.MnuCerts->isVisible());
    EXPECT_EQ(seven.PnlInfoInicio->x(), 61);

    TFrmVellora current(environmentFor(world));
    EXPECT_FALSE(current.MnuW7SP1->isVisible());
    EXPECT_FALSE(current.MnuFirefox->isVisible());
    EXPECT_TRUE(current.MnuChrome->isVisible());
    EXPECT_TRUE(current.MnuKLite->isVisible());
    EXPECT_NE(current.PnlInfoInicio->x(), 61);
}

TEST(FrmVellora, BroughtForwardRestoresFromMinimised)
{
    TestFolders world;
    TFrmVellora window(environmentFor(world));
    window.show();
    window.showMinimized();
    ASSERT_TRUE(window.isMinimized());
    window.bringForward();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(window.isVisible());
}

TEST(FrmVellora, DestroyCleansCacheAndLeftoverFolders)
{
    TestFolders world;
    const AppFolders &folders = world.folders();
    writeFile(folders.cacheFolder + u"piece.part"_qs, "p");
    writeFile(folders.temporaryFolder + u"_MEI12345/x"_qs, "x");
    writeFile(folders.temporaryFolder + u"_mei999/x"_qs, "x");
    {
        TFrmVellora window(environmentFor(world));
    }
    EXPECT_FALSE(QFileInfo::exists(folders.cacheFolder));
    EXPECT_FALSE(QFileInfo::exists(folders.temporaryFolder + u"_MEI12345"_qs));
    EXPECT_TRUE(QFileInfo::exists(folders.temporaryFolder + u"_mei999/x"_qs));
}

} // namespace
