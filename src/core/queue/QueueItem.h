#pragma once

#include <QList>
#include <QString>

enum class QueueItemState { Waiting, Analysing, Downloading, Assembling, Done, Failed, Canceled };

// One video of the download queue: what to fetch, where to, and how far it got.
struct QueueItem {
    QString itemId;       // names the item's folder of pieces; letters and digits only
    QString videoId;
    QString title;
    QString variantLabel; // a catalogue label as the catalogue writes it (" MP4 720p HD")
    QString folder;       // where the finished file goes; ends with "/"
    bool intoHistory = false; // a single video enters the history; a playlist's videos do not
    QueueItemState state = QueueItemState::Waiting;
    int percent = 0;      // while downloading
    QString cause;        // why it failed
    QString finalPath;    // where the finished file went

    // Waiting or on its way; failed items are unfinished too, as they may be retried.
    bool unfinished() const { return state != QueueItemState::Done && state != QueueItemState::Canceled; }
    bool inProgress() const
    {
        return state == QueueItemState::Analysing || state == QueueItemState::Downloading
            || state == QueueItemState::Assembling;
    }

    // A fresh id of 32 hexadecimal digits.
    static QString newItemId();
};

// True for an item id as newItemId makes them (also one read back from the queue's file).
bool isQueueItemId(const QString &itemId);
