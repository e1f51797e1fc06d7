#include "queue/QueueWriter.h"

#include <QMetaObject>

#include <utility>

QueueWriter::QueueWriter(const QString &path, QObject *parent) : QObject(parent), path_(path) {}

QueueWriter::~QueueWriter()
{
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void QueueWriter::save(const QByteArray &content, Durability durability)
{
    {
        std::lock_guard lock(mutex_);
        pending_ = content;
        pendingSynced_ = pendingSynced_ || durability == Durability::UntilPowerCut;
    }
    // Started by the first save: most runs never change the queue, and their start stays free
    // of a thread.
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    wake_.notify_one();
}

void QueueWriter::flush()
{
    std::unique_lock lock(mutex_);
    written_.wait(lock, [this] { return !pending_ && !writing_; });
}

void QueueWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_)
            return; // stopping with nothing left to write
        const QByteArray content = std::move(*pending_);
        const bool synced = std::exchange(pendingSynced_, false);
        pending_.reset();
        writing_ = true;
        lock.unlock();
        WriteResult result = makeFolderFor(path_);
        if (result)
            result = synced ? writeFileAtomically(path_, content) : replaceFileUnsynced(path_, content);
        if (!result) {
            QMetaObject::invokeMethod(this, [this, result] {
                if (OnWriteFailed)
                    OnWriteFailed(result);
            }, Qt::QueuedConnection);
        }
        lock.lock();
        writing_ = false;
        written_.notify_all();
    }
}
