/*
 * Opens the playlist window in each shipped language and feeds it from a fake extractor program,
 * reading the list by its id. The tests wait for the rows or the failure text, tick some rows,
 * pick a format and check the queue items passed to OnDownload. Texts are compared through the
 * loaded language file, so the same assertions hold for both languages.
 */
#include "playlist/FrmPlaylist.h"

#include "settings/LanguageFiles.h"
#include "settings/LanguageKeys.h"
#include "support/TestFolders.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The parameter is a language file name, which SetUp loads from the application directory.
class FrmPlaylistTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(texts.load(QStringLiteral(VELLORA_APP_DIR "/Languages/") + QLatin1String(GetParam())));
    }

    // The window is created on the heap and not owned here: after Download it closes and deletes
    // itself, which the tests follow with a QPointer. The download folder is fixed so the queued
    // folder path can be checked.
    FrmPlaylist *open()
    {
        auto *window = new FrmPlaylist(SiteAddresses::standard(), [this](const QString &key) { return texts.text(key); });
        window->DownloadFolder = [] { return u"/home/user/Downloads/"_qs; };
        window->OnDownload = [this](const QList<QueueItem> &items) { queued = items; };
        window->show();
        return window;
    }

    // Formats a language text with its arguments, the same way the window does.
    QString text(const QString &key, const QStringList &arguments = {}) const { return texts.format(key, arguments); }

    LanguageTexts texts;
    QList<QueueItem> queued;
};

TEST_P(FrmPlaylistTest, ShowsTheListAndQueuesTheCheckedVideos)
{
    QPointer<FrmPlaylist> window = open();
    window->start(QStringLiteral(FAKE_EXTRACTOR), u"PLvelloraFixture01"_qs);
    EXPECT_EQ(window->titleLabel()->text(), text(Key::FrmPlaylist_Reading));
    EXPECT_FALSE(window->downloadButton()->isEnabled());
    // The fake extractor runs as a separate process, so up to 60 seconds are allowed for the six
    // rows.
    ASSERT_TRUE(waitUntil([&] { return window->entries()->count() == 6; }, 60000));

    EXPECT_EQ(window->windowTitle(), text(Key::FrmPlaylist_Caption));
    EXPECT_EQ(window->titleLabel()->text(), u"Road trips / 2024: \"best\" of"_qs);
    EXPECT_EQ(window->countLabel()->text(), text(Key::FrmPlaylist_Count, {u"6"_qs}));
    EXPECT_EQ(window->checkAllButton()->text(), text(Key::FrmPlaylist_CheckAll));
    EXPECT_EQ(window->checkNoneButton()->text(), text(Key::FrmPlaylist_CheckNone));
    EXPECT_EQ(window->downloadButton()->text(), text(Key::FrmPlaylist_Download));
    EXPECT_EQ(window->entries()->item(0)->text(), u"Typical video one  (3:32)"_qs);
    // A video with no known length shows the language's unknown-length text in its brackets.
    EXPECT_EQ(window->entries()->item(3)->text(), u"[Private video]  ("_qs + text(Key::FrmPlaylist_UnknownLength) + u')');
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(window->entries()->item(i)->checkState(), Qt::Checked);
    // Every catalogue label is offered, without its leading blank.
    EXPECT_EQ(window->variants()->findText(u"MP3 192k"_qs) >= 0, true);
    EXPECT_EQ(window->variants()->findText(u"MKV 4320p60 8K"_qs) >= 0, true);

    window->checkNoneButton()->click();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(window->entries()->item(i)->checkState(), Qt::Unchecked);
    window->checkAllButton()->click();
    EXPECT_EQ(window->entries()->item(5)->checkState(), Qt::Checked);
    window->checkNoneButton()->click();
    window->entries()->item(1)->setCheckState(Qt::Checked);
    window->entries()->item(4)->setCheckState(Qt::Checked);
    window->variants()->setCurrentIndex(window->variants()->findText(u"MP3 192k"_qs));
    window->downloadButton()->click();

    ASSERT_EQ(queued.size(), 2);
    EXPECT_EQ(queued.at(0).videoId, u"TwAjWaBFosg"_qs);
    EXPECT_EQ(queued.at(1).videoId, u"DeletedVid1"_qs);
    for (const QueueItem &item : queued) {
        // The queued label keeps the leading blank that the combo box omits.
        EXPECT_EQ(item.variantLabel, u" MP3 192k"_qs);
        // The folder is named after the playlist title, with "/", ":" and each quote turned into
        // "_": "Road trips / 2024: \"best\" of" becomes "Road trips _ 2024_ _best_ of".
        EXPECT_EQ(item.folder, u"/home/user/Downloads/Road trips _ 2024_ _best_ of/"_qs);
        EXPECT_FALSE(item.intoHistory);
    }
    EXPECT_TRUE(waitUntil([&] { return window.isNull(); }, 5000)) << "the window stays open after Download";
}

TEST_P(FrmPlaylistTest, AListThatCannotBeReadSaysSo)
{
    QPointer<FrmPlaylist> window = open();
    window->start(QStringLiteral(FAKE_EXTRACTOR), u"PLnoSuchList"_qs);
    // The failure text is followed by a line break and whatever detail comes after it.
    ASSERT_TRUE(waitUntil([&] { return window->titleLabel()->text().startsWith(text(Key::FrmPlaylist_Failed) + u'\n'); },
                          60000))
        << qPrintable(window->titleLabel()->text());
    EXPECT_EQ(window->entries()->count(), 0);
    EXPECT_FALSE(window->downloadButton()->isEnabled());
    // After a failure the window does not close itself, so the test deletes it.
    delete window;
}

// Test names use the first seven characters of the file name, "English" or "Spanish".
INSTANTIATE_TEST_SUITE_P(Languages, FrmPlaylistTest, ::testing::Values("English.txt", "Spanish.txt"),
                         [](const auto &language) { return std::string(language.param).substr(0, 7); });

} // namespace
