// The Help menu and the download folder item of the main window, offscreen: every link item
// opens its page through the recorded shell, the dialogs open without waiting.
#include "app/HelpMenu.h"

#include "app/FrmVellora.h"
#include "help/FrmAbout.h"
#include "platform/FolderPicker.h"
#include "platform/MessageBoxes.h"
#include "platform/Shell.h"
#include "settings/ConfigFile.h"
#include "settings/FrmDestinationFolder.h"
#include "support/TestFolders.h"
#include "update/FrmActualizador.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fixture that builds the main window offscreen with its message boxes, shell opens and folder
// picker replaced by recorders, so a test can trigger a menu item and then read what it did from
// boxes and opened.
class HelpMenuTest : public ::testing::Test {
protected:
    // Copies the English and Spanish language files from the application directory into the
    // temporary languages folder, then builds the environment from the temporary folders, the
    // current OS version and the standard sites.
    void SetUp() override
    {
        const AppFolders &folders = world.folders();
        for (const QString &language : {QStringLiteral("English.txt"), QStringLiteral("Spanish.txt")})
            writeFile(folders.languagesFolder + language,
                      readFile(QStringLiteral(VELLORA_APP_DIR "/Languages/") + language));
        environment = {folders, OsVersion::current(), SiteAddresses::standard(), ComponentDigests::shipped()};
        // Every box is recorded whole and answered Ok at once, so a menu item that shows a box
        // returns without waiting for a user.
        setMessageBoxHandler([this](const MessageBoxRequest &request) {
            boxes << request;
            return MessageAnswer::Ok;
        });
        // Each URL is recorded in fully encoded form and reported as opened, so expected addresses
        // must be compared as encoded strings.
        setShellHandler([this](const QUrl &url) {
            opened << url.toString(QUrl::FullyEncoded);
            return true;
        });
        // The folder picker replies at once with an empty string, without showing anything.
        setFolderPickerHandler([](const QString &, const FolderPicked &reply) { reply(QString()); });
    }

    // The handlers capture this, so they are reset to empty before the fixture goes away and no
    // later call reaches a destroyed fixture.
    void TearDown() override
    {
        setMessageBoxHandler({});
        setShellHandler({});
        setFolderPickerHandler({});
    }

    // The language is written to the settings before the window is constructed. The help menu's
    // bitness and language queries then read the fixture fields each time an item fires, so
    // changing is64Bit after the window exists changes the next link.
    std::unique_ptr<TFrmVellora> openWindow(const QString &language = QStringLiteral("English (English)"))
    {
        ConfigFile(world.folders()).EscribirArchivoConfig(SettingNames::kLanguage, language);
        auto window = std::make_unique<TFrmVellora>(environment);
        window->helpMenu().Is64Bit = [this] { return is64Bit; };
        window->helpMenu().UserLanguageName = [this] { return languageName; };
        window->show();
        return window;
    }

    // The captions of the visible entries of the prerequisites submenu, separators as "-".
    static QStringList visiblePrerequisites(const TFrmVellora &window)
    {
        QStringList captions;
        // Hidden items are skipped. Separators are kept as "-" so the grouping stays visible;
        // callers that only compare captions drop them with removeAll.
        for (const QAction *item : window.ui().MnuPrereqs->actions()) {
            if (item->isVisible())
                captions << (item->isSeparator() ? QStringLiteral("-") : item->text());
        }
        return captions;
    }

    TestFolders world;
    AppEnvironment environment;
    bool is64Bit = true;
    QString languageName = QStringLiteral("english");
    QList<MessageBoxRequest> boxes;
    QStringList opened;
};

// With the host's OS version, the submenu shows two captions without step numbers and keeps the
// codec pack item hidden.
TEST_F(HelpMenuTest, OurDesktopsAreOfferedAFreeBrowserAndMediaPlayerWithoutNumbers)
{
    auto window = openWindow();
    const FrmVelloraUi &ui = window->ui();

    EXPECT_EQ(ui.MnuPrereqs->menuAction()->text(), QStringLiteral("Recommended Software"));
    QStringList shown = visiblePrerequisites(*window);
    shown.removeAll(QStringLiteral("-"));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Download and Install Mozilla Firefox"),
                                  QStringLiteral("Download and Install VLC Media Player")}));
    EXPECT_FALSE(ui.MnuKLite->isVisible());

    // Each item is expected to open exactly one page, so opened lists the four addresses in
    // trigger order.
    for (QAction *item : {ui.MnuChrome, ui.MnuReproductor, ui.MnuFacebookWeb, ui.MnuSitioOficial})
        item->trigger();

    EXPECT_EQ(opened, (QStringList{freeBrowserPage(), environment.sites.mediaPlayerPage, environment.sites.fanPage,
                                   environment.sites.webSite}));
}

TEST_F(HelpMenuTest, OnWindows7TheStepsAreNumberedAndOpenTheEditionAndLanguageOfTheSystem)
{
    // An explicit OS version is set before the window is built, so the help menu picks its link
    // set from it rather than from the host.
    environment.os = {6, 1, 7601};
    languageName = QStringLiteral("spanish");
    auto window = openWindow(QStringLiteral("Español (Spanish)"));
    const FrmVelloraUi &ui = window->ui();

    QStringList shown = visiblePrerequisites(*window);
    shown.removeAll(QStringLiteral("-"));
    ASSERT_EQ(shown.size(), 5);
    // Steps are numbered from 1: shown[0] must start with "1. " and shown[4] with "5. ".
    for (int step = 0; step < shown.size(); ++step)
        EXPECT_TRUE(shown[step].startsWith(QStringLiteral("%1. ").arg(step + 1))) << qPrintable(shown[step]);
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Firefox")));
    EXPECT_TRUE(shown[4].contains(QStringLiteral("K-Lite")));

    // Built independently of the menu from the same OS version, the 64-bit flag and the language
    // name, so the expected browser address is derived the same way the item derives it.
    const HelpLinkContext sevenSpanish{environment.os, true, QStringLiteral("spanish")};
    for (QAction *item : {ui.MnuFirefox, ui.MnuKB2999226, ui.MnuKB3126587, ui.MnuW7DLL, ui.MnuKLite})
        item->trigger();
    // The window already exists here. The second KB3126587 trigger must still yield the 32-bit
    // link, which shows the bitness is read when the item fires.
    is64Bit = false;
    ui.MnuKB3126587->trigger();

    const QStringList expected{helpLinkAddress(HelpLink::Firefox, sevenSpanish, environment.sites),
                               windows7ServicePackLinks(true).kb2999226, windows7ServicePackLinks(true).kb3126587,
                               corePathDllPage(), codecPackInstallerLink(), windows7ServicePackLinks(false).kb3126587};
    EXPECT_EQ(opened, expected) << qPrintable(opened.join(u'\n'));
    // The browser link carries the 64-bit OS and a language tag derived from the language name.
    EXPECT_TRUE(opened.first().contains(QStringLiteral("os=win64&lang=es-CL")));
}

TEST_F(HelpMenuTest, TheNotSupportedNoteIsAnInformationBoxOnTop)
{
    auto window = openWindow();
    window->ui().MnuContentNotSupported->trigger();

    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Information"));
    EXPECT_EQ(boxes[0].icon, MessageIcon::Information);
    EXPECT_TRUE(boxes[0].topmost);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Vellora cannot download some content:\n\n- ")));
}

// Both dialogs are looked up as children of the window, so each must be parented to it.
TEST_F(HelpMenuTest, AboutAndTheUpdateCheckOpenAsDialogsOfTheWindowAndHandTheFocusBack)
{
    auto window = openWindow();

    window->ui().MnuAcercaDe->trigger();
    QPointer<TFrmAbout> about = window->findChild<TFrmAbout *>();
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Vellora"));
    about->BtnAceptar->click();
    // A QPointer turns null only when its object is deleted, so this checks that OK destroys the
    // About dialog rather than only hiding it.
    EXPECT_TRUE(waitUntil([&] { return about.isNull(); }));

    window->ui().MnuCheckUpdates->trigger();
    QPointer<TFrmActualizador> updates = window->findChild<TFrmActualizador *>();
    ASSERT_TRUE(updates);
    EXPECT_EQ(updates->windowTitle(), QStringLiteral("Vellora Update"));
    updates->reject();
    EXPECT_TRUE(waitUntil([&] { return updates.isNull(); }));
    // After the update dialog is rejected, the focus must be back on the link box.
    EXPECT_EQ(window->focusWidget(), window->ui().EdtEnlace);
}

TEST_F(HelpMenuTest, TheDownloadFolderItemOpensTheDialogOnTheDownloadFolder)
{
    auto window = openWindow();

    window->ui().MnuDestFolder->trigger();

    QPointer<TFrmDestinationFolder> dialog = window->findChild<TFrmDestinationFolder *>();
    ASSERT_TRUE(dialog);
    // The dialog shows the window's download folder in display form.
    EXPECT_EQ(dialog->shownFolder(), folderForDisplay(window->downloadFolder));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Download Folder"));
    dialog->BtnCancelar->click();
    EXPECT_TRUE(waitUntil([&] { return dialog.isNull(); }));
}

} // namespace
