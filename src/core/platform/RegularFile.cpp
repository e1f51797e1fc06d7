/*
 * Reads a small regular file through one descriptor. Its type and size are checked with fstat on
 * that same descriptor, so the file that was checked is the file that is read.
 */
#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes its descriptor when it goes out of scope, so every early return in readRegularFile
// releases the file.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray &content)
{
    if (path.isEmpty())
        return false;
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer forever.
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return false;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maxBytes)
        return false;
    // One byte more than allowed shows a file that grew after the check.
    QByteArray bytes(maxBytes + 1, Qt::Uninitialized);
    qint64 total = 0;
    while (total < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + total, static_cast<size_t>(bytes.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        total += got;
    }
    // Example: with maxBytes 10 and a file that has grown to 12 bytes, the loop fills all 11
    // buffer bytes, total is 11, and the file is refused. content is only assigned on success.
    if (total > maxBytes)
        return false;
    bytes.truncate(total);
    content = bytes;
    return true;
}
