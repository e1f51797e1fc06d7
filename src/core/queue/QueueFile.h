#pragma once

#include "platform/AppFolders.h"
#include "queue/QueueItem.h"

#include <QByteArray>
#include <QList>

#include <optional>

// "Queue.json" beside the history: the queue's unfinished items, so that a restart offers them
// again. Items that are done or canceled are not kept.
QString queueFilePath(const AppFolders &folders);

QByteArray queueToJson(const QList<QueueItem> &items);

// The unfinished items of a queue file. An item that was on its way when the program ended comes
// back waiting; an item whose values are not sane (an id, a video id, a label, a folder) is
// dropped, as is a second item with the same id. nullopt when the text is no queue file.
std::optional<QList<QueueItem>> queueFromJson(const QByteArray &json);

// A queue file is a few hundred bytes per item; a longer one is not read.
inline constexpr qint64 kQueueFileSizeLimit = 64 * 1024 * 1024;
