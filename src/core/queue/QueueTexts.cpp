/*
 * Builds the user-visible texts for a queue item's state, the queue's overall progress and the
 * main window's status line. All wording comes from the lookup.
 */
#include "queue/QueueTexts.h"

#include "queue/DownloadQueue.h"
#include "settings/LanguageKeys.h"
#include "settings/TextTemplate.h"

QString queueItemStateText(const QueueItem &item, const QueueTextLookup &text)
{
    switch (item.state) {
    case QueueItemState::Waiting: return text(Key::Queue_State_Waiting);
    case QueueItemState::Analysing: return text(Key::Queue_State_Analysing);
    case QueueItemState::Downloading:
        // The downloading template gets the percent as its one argument, for example "42".
        return formatTemplate(text(Key::Queue_State_Downloading), {QString::number(item.percent)});
    case QueueItemState::Assembling: return text(Key::Queue_State_Assembling);
    case QueueItemState::Done: return text(Key::Queue_State_Done);
    // The failure cause fills the failed template's single placeholder.
    case QueueItemState::Failed: return formatTemplate(text(Key::Queue_State_Failed), {item.cause});
    case QueueItemState::Canceled: return text(Key::Queue_State_Canceled);
    }
    // Reached only for a value outside the enum, since every enumerator returns above.
    return {};
}

QString queueWholeText(const DownloadQueue &queue, const QueueTextLookup &text)
{
    // Arguments go in the order ended count, then total items. For example, 3 of 12 ended gives
    // "3" and "12".
    return formatTemplate(text(Key::Queue_Whole),
                          {QString::number(queue.endedCount()), QString::number(queue.items().size())});
}

QString queueStatusLine(const DownloadQueue &queue, const QueueTextLookup &text)
{
    // The current index is used only when the queue is busy. An idle queue shows the waiting text.
    const QString state = queue.busy() ? queueItemStateText(queue.items().at(queue.current()), text)
                                       : text(Key::Queue_State_Waiting);
    // The template receives ended count, total and state text in that order. For example: "3",
    // "12" and the downloading text built with "42".
    return formatTemplate(text(Key::Queue_StatusLine), {QString::number(queue.endedCount()),
                                                        QString::number(queue.items().size()), state});
}
