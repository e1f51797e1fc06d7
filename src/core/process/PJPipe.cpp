/*
 * Wraps the two descriptors of one anonymous pipe. Every read first asks the kernel how many bytes
 * are queued, so a read never asks for more than is there and never blocks. Writes loop until
 * every byte is accepted, and they can block while the pipe is full. The readers and copiers are
 * built on ReadData and WriteData, and each failure is thrown as EInOutError.
 */
#include "process/PJPipe.h"

#include "platform/ChildSpawn.h"

#include <QIODevice>

#include <cerrno>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {
constexpr quint32 kCopyPiece = 4096;
}

// Both ends are kept from children by default: the spawner hands a child exactly the ends it
// is given as standard descriptors.
TPJPipe::TPJPipe(bool inheritable, quint32 size) : inheritable_(inheritable)
{
    int ends[2];
    // Both ends are opened close-on-exec whatever inheritable says; the flag is only stored.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw EInOutError(QStringLiteral("Can't create pipe: ") + systemErrorMessage(errno));
    readFd_ = ends[0];
    writeFd_ = ends[1];
    if (size > 0)
        ::fcntl(writeFd_, F_SETPIPE_SZ, int(size));
}

TPJPipe::~TPJPipe()
{
    // Closing the write end goes through CloseWriteHandle, so an end the caller already closed is
    // not closed twice.
    CloseWriteHandle();
    if (readFd_ >= 0)
        ::close(readFd_);
}

quint32 TPJPipe::AvailableDataSize() const
{
    int available = 0;
    if (::ioctl(readFd_, FIONREAD, &available) != 0)
        throw EInOutError(QStringLiteral("Can't read pipe: peek attempt failed"));
    return quint32(available);
}

bool TPJPipe::ReadData(void *buffer, quint32 bufferSize, quint32 &bytesRead)
{
    bytesRead = 0;
    const quint32 toRead = qMin(AvailableDataSize(), bufferSize);
    // When nothing is queued or the buffer size is zero, the call returns false before read is
    // reached, and that is what keeps it from blocking.
    if (toRead == 0)
        return false;
    ssize_t got;
    do {
        got = ::read(readFd_, buffer, toRead);
    } while (got < 0 && errno == EINTR);
    if (got <= 0)
        return false;
    bytesRead = quint32(got);
    return true;
}

QByteArray TPJPipe::ReadBytes(quint32 count)
{
    const quint32 available = AvailableDataSize();
    // A count of 0, or one larger than what is queued, reads everything queued. With 4 bytes
    // queued, count 10 yields 4 bytes and count 2 yields 2.
    const quint32 wanted = (count != 0 && available >= count) ? count : available;
    QByteArray bytes(qsizetype(wanted), Qt::Uninitialized);
    quint32 total = 0;
    while (total < wanted) {
        quint32 got = 0;
        if (!ReadData(bytes.data() + total, wanted - total, got))
            throw EInOutError(QStringLiteral("Error reading pipe"));
        total += got;
    }
    return bytes;
}

void TPJPipe::CopyToStream(QIODevice &stream, quint32 count)
{
    const quint32 available = AvailableDataSize();
    quint32 left = (count != 0 && available >= count) ? count : available;
    char buffer[kCopyPiece];
    while (left > 0) {
        const quint32 piece = qMin(left, kCopyPiece);
        quint32 got = 0;
        // Each piece must arrive whole or the copy throws; a piece never exceeds what was queued
        // when the copy began.
        if (!ReadData(buffer, piece, got) || got != piece)
            throw EInOutError(QStringLiteral("Error reading pipe"));
        stream.write(buffer, got);
        left -= got;
    }
}

void TPJPipe::CopyFromStream(QIODevice &stream, quint32 count)
{
    // A count of 0 copies what the stream reports as available now. The loop also stops early once
    // the stream returns no more bytes.
    qint64 left = count == 0 ? stream.bytesAvailable() : qint64(count);
    char buffer[kCopyPiece];
    while (left > 0) {
        const qint64 got = stream.read(buffer, qMin<qint64>(left, kCopyPiece));
        if (got <= 0)
            break;
        WriteData(buffer, quint32(got));
        left -= got;
    }
}

quint32 TPJPipe::WriteData(const void *buffer, quint32 bufferSize)
{
    if (writeFd_ < 0)
        throw EInOutError(QStringLiteral("Can't write pipe: handle closed"));
    quint32 written = 0;
    const char *bytes = static_cast<const char *>(buffer);
    while (written < bufferSize) {
        const ssize_t result = ::write(writeFd_, bytes + written, bufferSize - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result <= 0)
            throw EInOutError(QStringLiteral("Error writing pipe"));
        written += quint32(result);
    }
    return written;
}

void TPJPipe::WriteBytes(const QByteArray &bytes)
{
    WriteData(bytes.constData(), quint32(bytes.size()));
}

void TPJPipe::CloseWriteHandle()
{
    if (writeFd_ >= 0)
        ::close(writeFd_);
    writeFd_ = -1;
}
