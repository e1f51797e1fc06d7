#pragma once

#include "platform/AtomicFile.h"
#include "queue/QueueItem.h"

#include <QList>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Writes the queue's file on a thread of its own, so that the window never waits for the disk or
// for the file's making. Each save hands over a copy of the whole queue; when saves come faster
// than the disk takes them, only the newest waiting queue is written. Every write replaces the
// file atomically and waits for the disk. Ending the writer writes what is still waiting first.
class QueueWriter : public QObject {
    Q_OBJECT
public:
    explicit QueueWriter(const QString &path, QObject *parent = nullptr);
    ~QueueWriter() override;

    // On the owner's thread only.
    void save(const QList<QueueItem> &items);
    // Blocks until everything handed over so far is on disk; for the end of the program and tests.
    void flush();

    // A write that failed, with the system's reason; on the owner's thread.
    std::function<void(const WriteResult &failure)> OnWriteFailed;

private:
    void run();

    QString path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::optional<QList<QueueItem>> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
