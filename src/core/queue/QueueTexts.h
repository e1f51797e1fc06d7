#pragma once

#include "queue/QueueItem.h"

#include <QString>

#include <functional>

class DownloadQueue;

// The queue's words as the windows show them, in the user's language.
using QueueTextLookup = std::function<QString(const QString &key)>;

// "waiting", "downloading 42%", "failed: not found" ...
QString queueItemStateText(const QueueItem &item, const QueueTextLookup &text);

// The whole queue: "3 of 12", the ended items of all.
QString queueWholeText(const DownloadQueue &queue, const QueueTextLookup &text);

// The main window's one line while the queue runs: "Queue: 3 of 12, downloading 42%".
QString queueStatusLine(const DownloadQueue &queue, const QueueTextLookup &text);
