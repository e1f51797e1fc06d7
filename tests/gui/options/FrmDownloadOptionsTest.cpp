// The download options window offscreen, driven from the keyboard, and its command storing the
// choice in the settings file.
#include "options/FrmDownloadOptions.h"

#include "options/DownloadOptionsCommand.h"
#include "options/DownloadOptionsStore.h"
#include "support/TestFolders.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The second profile is the stored choice in the first test. A Down key from "None" picks the
// first one.
const QList<BrowserProfile> kProfiles{
    {u"firefox"_qs, u"Firefox"_qs, u"default-release"_qs, u"/home/ana/.mozilla/firefox/ab12.default-release"_qs},
    {u"chrome"_qs, u"Google Chrome"_qs, u"Work"_qs, u"/home/ana/.config/google-chrome/Profile 1"_qs},
};

class DownloadOptionsWindow : public ::testing::Test {
protected:
    // Real English texts let the tests match captions and the sign-in note.
    void SetUp() override { ASSERT_TRUE(texts.load(QStringLiteral(VELLORA_APP_DIR "/Languages/English.txt"))); }

    // The window is activated so keyboard tests can wait for it to become active. Each
    // confirmation is appended to confirmed, and the unique_ptr deletes the window at the end of
    // the test.
    std::unique_ptr<TFrmDownloadOptions> open(const DownloadOptions &current)
    {
        auto window = std::make_unique<TFrmDownloadOptions>(texts, kProfiles, current);
        window->OnConfirmed = [this](const DownloadOptions &options) { confirmed.append(options); };
        window->show();
        window->activateWindow();
        return window;
    }

    LanguageTexts texts;
    QList<DownloadOptions> confirmed;
};

TEST_F(DownloadOptionsWindow, ShowsTheStoredChoiceAndTheNote)
{
    DownloadOptions current;
    current.signIn = kProfiles[1];
    current.subtitleLanguages = u"en,es"_qs;
    current.embedSubtitles = true;
    current.speedLimitKiB = 300;
    const auto window = open(current);
    // The list holds "None" followed by each profile, shown as its display name and profile name
    // joined by ": ".
    EXPECT_EQ(window->CmbSignIn->count(), 3);
    EXPECT_EQ(window->CmbSignIn->itemText(0), u"None"_qs);
    EXPECT_EQ(window->CmbSignIn->currentText(), u"Google Chrome: Work"_qs);
    EXPECT_TRUE(window->LblSignInNote->text().contains(u"never copies, stores or sends"_qs));
    // chosen() gives back exactly what was passed in, both for a full choice and for the defaults.
    EXPECT_EQ(window->chosen(), current);
    EXPECT_EQ(open(DownloadOptions())->chosen(), DownloadOptions());
}

TEST_F(DownloadOptionsWindow, EveryChoiceCanBeMadeFromTheKeyboard)
{
    const auto window = open(DownloadOptions());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window->CmbSignIn, Qt::Key_Down);
    QTest::keyClick(window.get(), Qt::Key_B, Qt::AltModifier); // the subtitles' mnemonic
    ASSERT_EQ(QApplication::focusWidget(), window->EdtSubtitles);
    QTest::keyClicks(window->EdtSubtitles, u"en es;,"_qs); // blank and ";" cannot be typed
    // Of "en es;," only the letters and the comma were accepted.
    EXPECT_EQ(window->EdtSubtitles->text(), u"enes,"_qs);
    QTest::keyClick(window->EdtSubtitles, Qt::Key_Return);
    EXPECT_TRUE(confirmed.isEmpty()); // a list that ends with a comma is not taken
    EXPECT_TRUE(window->LblSubtitlesInvalid->isVisible());
    EXPECT_TRUE(window->isVisible());
    // Removing the trailing comma leaves "enes", which is valid, so a later Return can confirm.
    QTest::keyClick(window->EdtSubtitles, Qt::Key_Backspace);
    QTest::keyClick(window.get(), Qt::Key_P, Qt::AltModifier); // the button clicks a moment later
    EXPECT_TRUE(waitUntil([&window] { return window->ChkEmbed->isChecked(); }));
    QTest::keyClick(window.get(), Qt::Key_L, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), window->SpnSpeedLimit);
    // Ctrl+A selects the spin box's text, so the typed digits replace the old value instead of
    // adding to it.
    QTest::keyClick(window->SpnSpeedLimit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(window->SpnSpeedLimit, u"2048"_qs);
    QTest::keyClick(window->SpnSpeedLimit, Qt::Key_Return);
    ASSERT_EQ(confirmed.size(), 1);
    EXPECT_EQ(confirmed[0].signIn, kProfiles[0]);
    EXPECT_EQ(confirmed[0].subtitleLanguages, u"enes"_qs);
    EXPECT_TRUE(confirmed[0].embedSubtitles);
    EXPECT_EQ(confirmed[0].speedLimitKiB, 2048);
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

// The sign-in choice was changed before Escape, yet nothing is confirmed and the dialog is
// rejected.
TEST_F(DownloadOptionsWindow, EscapeKeepsWhatWasStored)
{
    const auto window = open(DownloadOptions());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window->CmbSignIn, Qt::Key_Down);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(confirmed.isEmpty());
    EXPECT_EQ(window->result(), QDialog::Rejected);
}

TEST_F(DownloadOptionsWindow, TheCommandOffersTheHomesBrowsersAndStoresTheChoice)
{
    TestFolders world;
    const QString home = world.root() + u"home"_qs;
    // A fake home holds one relative profile entry named default-release, with its folder p1.
    writeFile(home + u"/.mozilla/firefox/profiles.ini"_qs, "[Profile0]\nName=default-release\nIsRelative=1\nPath=p1\n");
    // The profile folder is created as well, because the listed entry alone is not offered without
    // it.
    ASSERT_TRUE(QDir().mkpath(home + u"/.mozilla/firefox/p1"_qs));
    bool closed = false;
    TFrmDownloadOptions *window = runDownloadOptionsCommand({nullptr, world.folders(), texts, home, {},
                                                             [&closed] { closed = true; }});
    ASSERT_NE(window, nullptr);
    // A second run, while the first window is open, returns the same window instead of opening
    // another.
    EXPECT_EQ(runDownloadOptionsCommand({nullptr, world.folders(), texts, home, {}, {}}), window);
    ASSERT_EQ(window->CmbSignIn->count(), 2);
    EXPECT_EQ(window->CmbSignIn->itemText(1), u"Firefox: default-release"_qs);
    window->CmbSignIn->setCurrentIndex(1);
    window->SpnSpeedLimit->setValue(64);
    window->BtnAceptarClick();
    // The callback given last runs only after acceptance, a moment later, so the test waits for
    // it.
    EXPECT_TRUE(waitUntil([&closed] { return closed; }));
    // The choice is read back through the store with the same home. The relative p1 comes back as
    // a full path under that home.
    const DownloadOptions stored = DownloadOptionsStore(ConfigFile(world.folders()), home).load();
    ASSERT_TRUE(stored.signIn);
    EXPECT_EQ(stored.signIn->path, home + u"/.mozilla/firefox/p1"_qs);
    EXPECT_EQ(stored.speedLimitKiB, 64);
}

} // namespace
