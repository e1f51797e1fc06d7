/*
 * Unpacks one named file from a downloaded zip into an open folder. The archive is accepted only
 * when that file is its single entry and is a plain file within the size limit. Reading goes
 * through a duplicate descriptor with the archive library, and writing goes to a new file made in
 * the folder, which is removed again on any failure. ZipToolExtract runs the same function on a
 * worker thread and posts the outcome back through OnEnd.
 */
#include "tools/ZipToolExtract.h"

#include "platform/ChildSpawn.h"
#include "tools/ArchiveLibrary.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace {

// Frees the reader through the same library that made it; used as the unique_ptr deleter.
struct ArchiveCloser {
    const ArchiveLibrary *library;
    void operator()(archive *reader) const { library->read_free(reader); }
};

ToolOutcome unpackFailure(const QString &reason)
{
    return ToolOutcome::failed(ToolFailure::Unpack, reason);
}

ToolOutcome writeFailure(int error)
{
    const QString why = systemErrorMessage(error);
    // EFBIG and EDQUOT are reported as a full disk, like ENOSPC.
    if (error == ENOSPC || error == EFBIG || error == EDQUOT)
        return ToolOutcome::failed(ToolFailure::DiskFull, QStringLiteral("the disk is full (%1)").arg(why));
    return ToolOutcome::failed(ToolFailure::Install, QStringLiteral("cannot write the unpacked program: %1").arg(why));
}

bool writeAll(int fd, const char *data, size_t length)
{
    // write may take only part of the buffer. The loop goes on from where it stopped and retries
    // after an interrupting signal.
    while (length > 0) {
        const ssize_t done = ::write(fd, data, length);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += done;
        length -= size_t(done);
    }
    return true;
}

} // namespace

ToolOutcome extractZipEntry(int zipFd, const QString &entryName, qint64 maxSize, int folderFd, const QString &outName)
{
    // A descriptor of our own, read from the start: the archive library closes nothing of ours.
    const int readFd = ::fcntl(zipFd, F_DUPFD_CLOEXEC, 0);
    // The duplicate shares its file offset with zipFd, so this rewind also moves zipFd's offset.
    if (readFd < 0 || ::lseek(readFd, 0, SEEK_SET) != 0) {
        if (readFd >= 0)
            ::close(readFd);
        return unpackFailure(QStringLiteral("cannot read the archive: %1").arg(systemErrorMessage(errno)));
    }
    const ArchiveLibrary *library = ArchiveLibrary::get();
    if (!library) {
        ::close(readFd);
        return unpackFailure(QStringLiteral("cannot open the archive library: %1").arg(ArchiveLibrary::loadError()));
    }
    std::unique_ptr<archive, ArchiveCloser> reader(library->read_new(), ArchiveCloser{library});
    library->read_support_format_zip(reader.get());
    const bool opened = library->read_open_fd(reader.get(), readFd, 64 * 1024) == ARCHIVE_OK;
    // On this path the reader is freed by its deleter, and readFd is closed here.
    if (!opened) {
        ::close(readFd);
        return unpackFailure(QStringLiteral("the download is not a zip archive"));
    }
    const QByteArray wanted = QFile::encodeName(entryName);
    bool found = false;
    bool created = false;
    ToolOutcome outcome;
    archive_entry *entry = nullptr;
    int status = ARCHIVE_OK;
    // ARCHIVE_WARN counts as success. Any other status ends the loop and is judged after it.
    while ((status = library->read_next_header(reader.get(), &entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        const char *pathname = library->entry_pathname(entry);
        const QByteArray name(pathname ? pathname : "");
        // Any entry with another name, before or after the wanted one, fails the whole archive; a
        // folder entry such as "bin/" is refused too.
        if (name != wanted) {
            outcome = unpackFailure(QStringLiteral("the archive holds \"%1\" besides %2").arg(QString::fromUtf8(name), entryName));
            break;
        }
        if (found) {
            outcome = unpackFailure(QStringLiteral("the archive holds %1 twice").arg(entryName));
            break;
        }
        // Links, folders and devices are refused, so only regular data can be unpacked.
        if (library->entry_filetype(entry) != AE_IFREG || library->entry_symlink(entry) || library->entry_hardlink(entry)) {
            outcome = unpackFailure(QStringLiteral("%1 in the archive is not a plain file").arg(entryName));
            break;
        }
        // The declared size lets an oversized entry fail early. The count below enforces the limit
        // when no size is declared or the declared size is wrong.
        if (library->entry_size_is_set(entry) && library->entry_size(entry) > maxSize) {
            outcome = ToolOutcome::failed(ToolFailure::Size, QStringLiteral("%1 unpacks to more than %2 bytes").arg(entryName).arg(maxSize));
            break;
        }
        found = true;
        // O_EXCL with O_NOFOLLOW fails on any existing file or link of that name, so nothing
        // already in the folder is overwritten.
        const int out = ::openat(folderFd, QFile::encodeName(outName).constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
        if (out < 0) {
            outcome = writeFailure(errno);
            break;
        }
        // From here on, a failure must remove the new file.
        created = true;
        qint64 written = 0;
        char buffer[64 * 1024];
        la_ssize_t length = 0;
        while ((length = library->read_data(reader.get(), buffer, sizeof buffer)) > 0) {
            written += length;
            // The limit is checked before writing, so at most maxSize bytes reach the file.
            if (written > maxSize) {
                outcome = ToolOutcome::failed(ToolFailure::Size, QStringLiteral("%1 unpacks to more than %2 bytes").arg(entryName).arg(maxSize));
                break;
            }
            if (!writeAll(out, buffer, size_t(length))) {
                outcome = writeFailure(errno);
                break;
            }
        }
        // A negative length is a read error, while 0 is the end of the entry.
        if (outcome.ok() && length < 0)
            outcome = unpackFailure(QStringLiteral("the archive is damaged: %1").arg(QString::fromUtf8(library->error_string(reader.get()))));
        // fsync brings out write errors before success is reported.
        if (outcome.ok() && ::fsync(out) != 0)
            outcome = writeFailure(errno);
        ::close(out);
        if (!outcome.ok())
            break;
    }
    // Leaving the loop without a failure and not at the archive's end means a header could not be
    // read.
    if (outcome.ok() && status != ARCHIVE_EOF)
        outcome = unpackFailure(QStringLiteral("the archive is damaged: %1").arg(QString::fromUtf8(library->error_string(reader.get()))));
    if (outcome.ok() && !found)
        outcome = unpackFailure(QStringLiteral("the archive holds no %1").arg(entryName));
    // The reader is freed before readFd is closed, so the library is done with the descriptor.
    reader.reset();
    ::close(readFd);
    // Only a file this call created is removed; O_EXCL kept any earlier file of that name from
    // being touched.
    if (!outcome.ok() && created)
        ::unlinkat(folderFd, QFile::encodeName(outName).constData(), 0);
    return outcome;
}

ZipToolExtract::ZipToolExtract(QObject *parent) : QObject(parent) {}

ZipToolExtract::~ZipToolExtract()
{
    if (worker_.joinable())
        worker_.join();
}

void ZipToolExtract::Start(int zipFd, const QString &entryName, qint64 maxSize, int folderFd, const QString &outName)
{
    // The earlier worker is joined before it is replaced, since assigning over a joinable
    // std::thread terminates the program.
    if (worker_.joinable())
        worker_.join();
    // The destructor waits for the worker, and a report posted to a destroyed object is dropped.
    worker_ = std::thread([this, zipFd, entryName, maxSize, folderFd, outName] {
        // zipFd and folderFd are used on the worker, so the caller must keep them open until
        // OnEnd.
        const ToolOutcome outcome = extractZipEntry(zipFd, entryName, maxSize, folderFd, outName);
        // Queued to this object's thread, so OnEnd runs there and not on the worker.
        QMetaObject::invokeMethod(this, [this, outcome] {
            if (OnEnd)
                OnEnd(this, outcome);
        }, Qt::QueuedConnection);
    });
}
