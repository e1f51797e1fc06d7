/*
 * Checks how the variant list handles right clicks and queue activity without opening any download
 * window. A right click on a row opens a one-entry context menu whose action hands that row to
 * OnAddToQueue, and QueueBusy decides whether a plain click is refused with a message box. The
 * test counts calls to the downloadHost hook, and a count that stays at zero shows that no
 * download was started.
 */
#include "formats/VariantListActions.h"

#include "platform/MessageBoxes.h"
#include "settings/LanguageKeys.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// A right click on a variant row offers "Add to queue" and starts no download; while a queue
// item downloads, a plain click gets the busy message instead of a second download.
TEST(VariantListQueue, RightClickAddsToQueueAndClicksWaitForTheQueue)
{
    QWidget window;
    auto *list = new QTreeWidget(&window);
    auto *linkBox = new QLineEdit(&window);
    list->setGeometry(0, 0, 300, 200);
    QList<FormatEntry> rows;
    for (const char *label : {" MP4 720p HD", " MP3 192k"}) {
        FormatEntry row;
        row.label = QLatin1String(label);
        row.videoId = u"TypicalVid1"_qs;
        rows.append(row);
        new QTreeWidgetItem(list, {row.label});
    }
    VariantListActions::Hooks hooks;
    // Wrapping each key in angle brackets lets the menu caption be compared with the key it came
    // from.
    hooks.text = [](const QString &key) { return u"<"_qs + key + u'>'; };
    hooks.downloadFolder = [] { return u"/tmp/"_qs; };
    int hostsAsked = 0;
    hooks.downloadHost = [&] {
        ++hostsAsked;
        return DownloadWindowHost{};
    };
    VariantListActions actions(list, linkBox, &rows, hooks);
    QList<FormatEntry> added;
    bool queueBusy = false;
    actions.OnAddToQueue = [&](const FormatEntry &row) { added << row; };
    actions.QueueBusy = [&] { return queueBusy; };
    QStringList boxes;
    setMessageBoxHandler([&](const MessageBoxRequest &request) {
        boxes << request.text;
        return MessageAnswer::Ok;
    });
    window.show();

    // Row 1 is " MP3 192k", so the queued entry must carry that label.
    const QPoint secondRow = list->visualItemRect(list->topLevelItem(1)).center();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, secondRow);
    QMenu *menu = actions.contextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().first()->text(), u"<"_qs + Key::Queue_AddToQueue + u'>');
    menu->actions().first()->trigger();
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.first().label, u" MP3 192k"_qs);
    EXPECT_EQ(hostsAsked, 0);
    EXPECT_TRUE(boxes.isEmpty());
    menu->close();

    // With the queue reported busy, a plain click on row 0 must show one message and still never
    // ask for a download host.
    queueBusy = true;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_EQ(hostsAsked, 0);
    setMessageBoxHandler({});
}

} // namespace
