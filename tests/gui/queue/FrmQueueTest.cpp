/*
 * Drives the queue window through a QueueController built on a QueueHost whose callbacks feed the
 * fixture. Texts come from the language file named by the test parameter, and items download into
 * the DownloadWorld's folder. Ids passed to addToHistory are collected in a list, and the
 * TaskbarProgress recorder raises a flag whenever progress becomes visible. Each test builds its
 * own controller from that host, so SetUp must fill the host first. Expected strings are rebuilt
 * through the same LanguageTexts::format, so the checks hold for every language the suite is
 * instantiated with.
 */
#include "queue/FrmQueue.h"

#include "platform/TaskbarProgress.h"
#include "queue/QueueController.h"
#include "queue/QueueFile.h"
#include "settings/LanguageFiles.h"
#include "settings/LanguageKeys.h"
#include "support/DownloadWorld.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class FrmQueueTest : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override
    {
        // ASSERT aborts the test when the language file does not load, because every later
        // expectation is formatted from these texts.
        ASSERT_TRUE(texts.load(QStringLiteral(VELLORA_APP_DIR "/Languages/") + QLatin1String(GetParam())));
        mainWindow.resize(511, 251);
        host.mainWindow = &mainWindow;
        host.statusParent = &mainWindow;
        // places() is read once, so the extractor and converter paths given to the host come from
        // the same call.
        const DownloadJobPlaces job = world.places();
        host.places = {world.folders(), SiteAddresses::standard(), job.extractorPath, job.converterPath, QString()};
        host.text = [this](const QString &key) { return texts.text(key); };
        host.downloadFolder = [this] { return world.downloadFolder(); };
        host.addToHistory = [this](const QString &videoId, const QString &) { history << videoId; };
        // The recorder only ever sets progressSeen and never clears it. The flag therefore records
        // whether progress was visible at any moment of the run, even though the taskbar must be
        // back at None by the end.
        TaskbarProgress::instance().setRecorder([this](const QVariantMap &properties) {
            if (properties.value(u"progress-visible"_qs).toBool())
                progressSeen = true;
        });
    }
    // TaskbarProgress is a process-wide instance, so the recorder, which captures this, is cleared
    // before the fixture goes away.
    void TearDown() override { TaskbarProgress::instance().setRecorder({}); }

    // Formats a key with its arguments the way the window is expected to, so comparisons follow
    // whichever language is loaded.
    QString text(const QString &key, const QStringList &arguments = {}) const { return texts.format(key, arguments); }

    // Each call draws a new itemId, so two items for the same videoId stay distinct rows. The
    // title is "Title " plus the id, for example "Title TypicalVid1".
    QueueItem item(const QString &videoId, const QString &label) const
    {
        QueueItem made;
        made.itemId = QueueItem::newItemId();
        made.videoId = videoId;
        made.title = u"Title "_qs + videoId;
        made.variantLabel = label;
        made.folder = world.downloadFolder();
        return made;
    }

    DownloadWorld world;
    LanguageTexts texts;
    QWidget mainWindow;
    QueueHost host;
    QStringList history;
    bool progressSeen = false;
};

// Each item's state and the whole queue, in the window's language, while the queue runs and
// after it; the main window's status line and the taskbar follow the whole queue.
TEST_P(FrmQueueTest, ShowsEachItemsStateAndTheWhole)
{
    QueueController controller(host);
    mainWindow.show();
    bool statusShown = false;
    // The handler the controller installed is captured as previous and called first, so the check
    // below runs after the controller has handled the change.
    controller.queue().OnItemChanged = [&, previous = controller.queue().OnItemChanged](DownloadQueue *queue, int index) {
        previous(queue, index);
        // Only the prefix of the status line, formatted with "0", "3" and an empty third argument,
        // is compared; whatever follows it is ignored.
        if (controller.statusLine()->isVisible()
            && controller.statusLine()->text().startsWith(text(Key::Queue_StatusLine, {u"0"_qs, u"3"_qs, QString()})))
            statusShown = true;
    };
    bool idle = false;
    controller.queue().OnIdle = [&](DownloadQueue *) { idle = true; };
    // Three items are queued: the first ends Done, failing0000 fails with the not-found cause, and
    // the third asks for a variant of the same video that is not offered.
    controller.addItems({item(u"TypicalVid1"_qs, u" MP4 360p"_qs), item(u"failing0000"_qs, u" MP4 360p"_qs),
                         item(u"TypicalVid1"_qs, u" MKV 1080p FHD"_qs)});
    FrmQueue *window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), text(Key::FrmQueue_Caption));
    EXPECT_EQ(window->cancelItemButton()->text(), text(Key::FrmQueue_CancelItem));
    EXPECT_EQ(window->cancelAllButton()->text(), text(Key::FrmQueue_CancelAll));
    EXPECT_EQ(window->retryFailedButton()->text(), text(Key::FrmQueue_RetryFailed));
    // Waits up to 120 s for the whole queue to go idle.
    ASSERT_TRUE(waitUntil([&] { return idle; }, 120000));
    // OnIdle is cleared so the retry later in the test cannot call back into idle after this
    // point.
    controller.queue().OnIdle = nullptr;
    // A wait on a condition that is never true simply pumps events for 50 ms, so late updates
    // reach the window before its rows are read.
    waitUntil([] { return false; }, 50);

    QTreeWidget *list = window->list();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), u"Title TypicalVid1"_qs);
    EXPECT_EQ(list->topLevelItem(0)->text(1), text(Key::Queue_State_Done));
    EXPECT_EQ(list->topLevelItem(1)->text(1), text(Key::Queue_State_Failed, {text(Key::Str_FailureCause_NotFound)}));
    EXPECT_EQ(list->topLevelItem(2)->text(1), text(Key::Queue_State_Failed, {text(Key::Queue_VariantNotOffered)}));
    // Queue_Whole gets 3 and 3 once all three items have ended, whether they finished or failed.
    EXPECT_EQ(window->whole()->text(), text(Key::Queue_Whole, {u"3"_qs, u"3"_qs}));
    EXPECT_TRUE(window->retryFailedButton()->isEnabled());
    // With nothing left running, Cancel all is disabled, while Retry failed stays enabled for the
    // two failures.
    EXPECT_FALSE(window->cancelAllButton()->isEnabled());
    EXPECT_TRUE(statusShown);
    // statusShown proves the status line appeared during the run, and it is hidden again once the
    // queue is idle.
    EXPECT_FALSE(controller.statusLine()->isVisible());
    EXPECT_TRUE(progressSeen);
    EXPECT_EQ(TaskbarProgress::instance().state(), TaskbarState::None);
    // addToHistory was not called, not even for the item that ended Done.
    EXPECT_TRUE(history.isEmpty());

    // Cancel item on a failed item ends it for good; Retry failed runs the other one again.
    list->setCurrentItem(list->topLevelItem(2));
    // ASSERT makes sure the click below acts on an enabled button instead of silently doing
    // nothing.
    ASSERT_TRUE(window->cancelItemButton()->isEnabled());
    window->cancelItemButton()->click();
    EXPECT_EQ(list->topLevelItem(2)->text(1), text(Key::Queue_State_Canceled));
    window->retryFailedButton()->click();
    // Only row 1 is still Failed, so only it runs again. The wait ends when it is Failed once
    // more, with any cause (hence the empty argument and the prefix match), and the queue has no
    // work left.
    ASSERT_TRUE(waitUntil([&] { return list->topLevelItem(1)->text(1).startsWith(
                                           text(Key::Queue_State_Failed, {QString()})) && !controller.queue().hasWork(); },
                          120000));
    // The canceled row is not picked up by Retry failed.
    EXPECT_EQ(list->topLevelItem(2)->text(1), text(Key::Queue_State_Canceled));
}

// What a previous run left unfinished is offered at start: Discard forgets it, Continue runs it.
TEST_P(FrmQueueTest, OffersUnfinishedItemsWithContinueOrDiscard)
{
    // Runs the scenario twice, discarding first, with a fresh controller each time. The queue file
    // is rewritten at the top of each pass, so the continue pass does not depend on what the
    // discard pass left behind.
    for (const bool continuing : {false, true}) {
        SCOPED_TRACE(continuing ? "continue" : "discard");
        const QueueItem left = item(u"TypicalVid1"_qs, u" MP4 360p"_qs);
        writeFile(queueFilePath(world.folders()), queueToJson({left}));
        QueueController controller(host);
        // offerUnfinished reads the file written just above; the offer text gets the count "1" for
        // the one saved item.
        controller.offerUnfinished();
        QMessageBox *offer = controller.offer();
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->windowTitle(), text(Key::Queue_Resume_Caption));
        EXPECT_EQ(offer->text(), text(Key::Queue_Resume_Text, {u"1"_qs}));
        QStringList buttons;
        QAbstractButton *choice = nullptr;
        // Every button text is collected so that a failed ASSERT can print them all.
        for (QAbstractButton *button : offer->buttons()) {
            buttons << button->text();
            if (button->text() == text(continuing ? Key::Queue_Resume_Continue : Key::Queue_Resume_Discard))
                choice = button;
        }
        EXPECT_EQ(buttons.size(), 2);
        ASSERT_NE(choice, nullptr) << qPrintable(buttons.join(u','));
        // Nothing runs before the answer.
        EXPECT_FALSE(waitUntil([&] { return controller.queue().busy(); }, 200));
        choice->click();
        if (continuing) {
            // Continuing must run the saved item itself: it ends Done and keeps the itemId it was
            // saved with.
            ASSERT_TRUE(waitUntil([&] { return !controller.queue().items().isEmpty()
                                               && controller.queue().items().at(0).state == QueueItemState::Done; },
                                  60000));
            EXPECT_EQ(controller.queue().items().at(0).itemId, left.itemId);
        } else {
            EXPECT_TRUE(controller.queue().items().isEmpty());
        }
        // After flush, the file holds an empty list in both passes: after the item finished and
        // after it was discarded.
        controller.queue().flush();
        EXPECT_TRUE(queueFromJson(readFile(queueFilePath(world.folders())))->isEmpty());
    }
}

// Each instance is named after the first seven characters of its file, so "English.txt" becomes
// "English" and "Spanish.txt" becomes "Spanish".
INSTANTIATE_TEST_SUITE_P(Languages, FrmQueueTest, ::testing::Values("English.txt", "Spanish.txt"),
                         [](const auto &language) { return std::string(language.param).substr(0, 7); });

} // namespace
