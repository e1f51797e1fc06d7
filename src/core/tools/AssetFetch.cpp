/*
 * Downloads one release asset through THTTPGet. Each body chunk goes to a Sink shared by the owner
 * and the getter's body callback. The sink hashes the chunk, then appends it to memory or writes
 * it to the request's descriptor. Start configures the getter, and the getter's done and error
 * callbacks both lead to ended. ended folds any write error, the size limit, the HTTP status, the
 * transfer error and the final fsync into one ToolOutcome for OnEnd. Size and Sha256 read the
 * sink's totals.
 */
#include "tools/AssetFetch.h"

#include "http/HTTPGet.h"
#include "platform/ChildSpawn.h"
#include "tools/Sha256.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Writeback of a large download starts every this many bytes, so the final fsync has little
// left to wait for.
constexpr qint64 kWritebackStep = 8 * 1024 * 1024;

bool diskFull(int error)
{
    // EFBIG and EDQUOT are reported as a full disk along with ENOSPC.
    return error == ENOSPC || error == EFBIG || error == EDQUOT;
}

} // namespace

// Runs on the getter's worker thread until the end report; the owner reads it only afterwards.
struct AssetFetch::Sink {
    int fd = -1;
    ::Sha256 hash;
    QByteArray memory;
    qint64 written = 0;
    qint64 writebackFrom = 0;
    int writeError = 0;

    // Returns false after a failed write, keeping errno in writeError for ended. The chunk is
    // hashed before it is stored, so the hash also covers a chunk whose write fails part way.
    bool take(const char *data, qint64 length)
    {
        hash.add(data, length);
        if (fd < 0) {
            memory.append(data, length);
            written += length;
            return true;
        }
        while (length > 0) {
            // write may take fewer bytes than asked. The loop advances by what was taken until the
            // chunk is gone, and retries a call interrupted by a signal.
            const ssize_t done = ::write(fd, data, size_t(length));
            if (done < 0) {
                if (errno == EINTR)
                    continue;
                writeError = errno;
                return false;
            }
            data += done;
            length -= done;
            written += done;
        }
        // Example: once 9 MiB have been written since offset 0, bytes 0 to 9 MiB are queued for
        // writeback and writebackFrom becomes 9 MiB. The next queueing happens at 17 MiB or later.
        if (written - writebackFrom >= kWritebackStep) {
            ::sync_file_range(fd, writebackFrom, written - writebackFrom, SYNC_FILE_RANGE_WRITE);
            writebackFrom = written;
        }
        return true;
    }
};

AssetFetch::AssetFetch(QObject *parent) : QObject(parent) {}

AssetFetch::~AssetFetch() = default;

void AssetFetch::Start(const Request &request)
{
    request_ = request;
    // A new sink on every Start means a second fetch never adds to an earlier hash or size. The
    // body callback holds its own reference to the sink.
    sink_ = std::make_shared<Sink>();
    sink_->fd = request.fd;
    // A refused address still ends through OnEnd, but queued, so the owner hears of it only after
    // Start has returned.
    if (!request.source.assetAllowed(request.address)) {
        const QString address = request.address;
        QMetaObject::invokeMethod(this, [this, address] {
            if (OnEnd)
                OnEnd(this, ToolOutcome::failed(ToolFailure::Network, QStringLiteral("the address %1 is not allowed").arg(address)));
        }, Qt::QueuedConnection);
        return;
    }
    getter_ = std::make_unique<THTTPGet>();
    getter_->URL = request.address;
    getter_->Agent = QStringLiteral("Vellora");
    getter_->BinaryData = false;
    getter_->StallTimeout = request.stallTimeoutSeconds;
    // The connect timeout is at least one second, even when the stall timeout is zero or negative.
    getter_->ConnectTimeout = qMax(request.stallTimeoutSeconds, 1);
    getter_->MaxSize = request.maxSize;
    getter_->BodySink = [sink = sink_](const char *data, qint64 length) { return sink->take(data, length); };
    getter_->AddressAllowed = [source = request.source](const QString &address) { return source.assetAllowed(address); };
    // The getter reports (total, read), and OnProgress receives them swapped as (done, total).
    getter_->OnProgress = [this](THTTPGet *, qint64 total, qint64 readed) {
        if (OnProgress)
            OnProgress(this, readed, total);
    };
    getter_->OnDoneFile = [this](THTTPGet *, const QString &, qint64) { ended(true); };
    getter_->OnDoneString = [this](THTTPGet *, const QString &) { ended(true); };
    getter_->OnError = [this](THTTPGet *) { ended(false); };
    // A file must arrive as long as announced; a small answer kept in memory may come chunked.
    if (request.fd >= 0)
        getter_->GetFile();
    else
        getter_->GetString();
}

void AssetFetch::Abort()
{
    if (getter_)
        getter_->Abort();
}

const QByteArray &AssetFetch::Content() const
{
    return sink_->memory;
}

qint64 AssetFetch::Size() const
{
    return sink_ ? sink_->written : 0;
}

QString AssetFetch::Sha256() const
{
    return sink_ ? sink_->hash.hex() : QString();
}

void AssetFetch::ended(bool ok)
{
    const QString &address = request_.address;
    ToolOutcome outcome;
    // The first matching case wins, in this order: a local write error, the size limit, a status
    // outside 200 to 299, any other failed transfer, then a failed fsync.
    if (sink_->writeError != 0) {
        const QString why = systemErrorMessage(sink_->writeError);
        outcome = diskFull(sink_->writeError)
                      ? ToolOutcome::failed(ToolFailure::DiskFull, QStringLiteral("the disk is full (%1)").arg(why))
                      : ToolOutcome::failed(ToolFailure::Install, QStringLiteral("cannot write the download: %1").arg(why));
    } else if (getter_->LastTooLarge()) {
        outcome = ToolOutcome::failed(ToolFailure::Size, QStringLiteral("%1 is larger than %2 bytes").arg(address).arg(request_.maxSize));
    } else if (!ok && getter_->LastStatus() != 0 && (getter_->LastStatus() < 200 || getter_->LastStatus() > 299)) {
        outcome = ToolOutcome::failed(ToolFailure::HttpStatus, QStringLiteral("the server answered %1 for %2").arg(getter_->LastStatus()).arg(address));
    } else if (!ok) {
        const QString why = getter_->LastError().isEmpty() ? QStringLiteral("the transfer ended before the whole file arrived")
                                                            : getter_->LastError();
        outcome = ToolOutcome::failed(ToolFailure::Network, QStringLiteral("%1: %2").arg(address, why));
    } else if (request_.fd >= 0 && ::fsync(request_.fd) != 0) {
        const int error = errno;
        outcome = diskFull(error) ? ToolOutcome::failed(ToolFailure::DiskFull, QStringLiteral("the disk is full (%1)").arg(systemErrorMessage(error)))
                                  : ToolOutcome::failed(ToolFailure::Install, QStringLiteral("cannot write the download: %1").arg(systemErrorMessage(error)));
    }
    if (OnEnd)
        OnEnd(this, outcome);
}
