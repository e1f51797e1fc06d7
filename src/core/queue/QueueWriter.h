#pragma once

#include "platform/AtomicFile.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Writes the queue's file on a thread of its own, so that the window never waits for the disk.
// Each save hands over the whole new content; when saves come faster than the disk takes them,
// only the newest waiting content is written. Every write replaces the file atomically; a write
// that must outlive a power cut also waits for the disk (when several are taken together, the
// newest is written that way if any of them asked for it). Ending the writer writes what is still
// waiting first.
class QueueWriter : public QObject {
    Q_OBJECT
public:
    explicit QueueWriter(const QString &path, QObject *parent = nullptr);
    ~QueueWriter() override;

    enum class Durability { UntilKilled, UntilPowerCut };
    // On the owner's thread only.
    void save(const QByteArray &content, Durability durability);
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
    std::optional<QByteArray> pending_;
    bool pendingSynced_ = false;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
