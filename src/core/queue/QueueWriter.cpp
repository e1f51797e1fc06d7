#include "queue/QueueWriter.h"

#include "queue/QueueFile.h"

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

void QueueWriter::save(const QList<QueueItem> &items)
{
    {
        std::lock_guard lock(mutex_);
        pending_ = items; // shares the items' data until either side changes them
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
        const QList<QueueItem> items = std::move(*pending_);
        pending_.reset();
        writing_ = true;
        lock.unlock();
        WriteResult result = makeFolderFor(path_);
        if (result)
            result = writeFileAtomically(path_, queueToJson(items));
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
