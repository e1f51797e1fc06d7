/*
 * File steps of a download job on a POSIX system: splitting names, finding a free name, renaming
 * without replacing, clearing the cache, and making and sweeping job folders.
 * placeWithoutReplacing joins them. It syncs a source on the same file system, then loops
 * uniqueFileName and renameNoReplace, and falls back to a synced copy in the staging folder when
 * the rename crosses file systems. Failures leave errno set, and the placement turns that into its
 * reason.
 */
#include "download/JobFiles.h"

#include "platform/FileNameFit.h"
#include "platform/FolderTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Dirty data written but not yet on the disk is bounded by this, so that the final sync is short
// and a stop request is seen soon even on a slow disk.
constexpr off_t kSyncStep = 8 << 20;

// Copies into a new file that must not exist yet; the copy is flushed to disk before it counts.
// A raised stop flag ends the copy (errno ECANCELED). The target is removed on any failure.
bool copyToNewFile(const QString &source, const QString &target, const std::atomic<bool> *stop)
{
    const int in = ::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // O_EXCL makes the open fail if the target exists, so nothing is overwritten. errno is saved
    // across closing the input so the caller sees the open's reason.
    const int out = ::open(encoded(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        const int saved = errno;
        ::close(in);
        errno = saved;
        return false;
    }
    int failure = 0;
    off_t written = 0;
    off_t synced = 0;
    std::vector<char> buffer(1 << 16);
    while (failure == 0) {
        // The stop flag is checked once per 64 KiB block, so a cancel takes effect between blocks.
        if (stop && stop->load()) {
            failure = ECANCELED;
            break;
        }
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            failure = errno;
        if (got <= 0)
            break;
        for (ssize_t done = 0; failure == 0 && done < got;) {
            const ssize_t wrote = ::write(out, buffer.data() + done, size_t(got - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            // A write that returns 0 makes no progress; it is reported as ENOSPC so the loop
            // cannot spin.
            if (wrote <= 0)
                failure = wrote < 0 ? errno : ENOSPC;
            else
                done += wrote;
        }
        written += got;
        if (failure == 0 && written - synced >= kSyncStep) {
            ::sync_file_range(out, synced, written - synced,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            synced = written;
        }
    }
    // Success also needs fsync and close to succeed. A close error is kept only when nothing
    // failed earlier.
    if (failure == 0 && ::fsync(out) != 0)
        failure = errno;
    if (::close(out) != 0 && failure == 0)
        failure = errno;
    ::close(in);
    // errno is set after unlink, which could change it.
    if (failure != 0) {
        ::unlink(encoded(target).constData());
        errno = failure;
    }
    return failure == 0;
}

bool onSameFileSystem(const QString &path, const QString &folder)
{
    struct stat file {};
    struct stat place {};
    // The same st_dev means a rename can move the file. If either stat fails the answer is false,
    // so the source is not synced first.
    return ::stat(encoded(path).constData(), &file) == 0 && ::stat(encoded(folder).constData(), &place) == 0
        && file.st_dev == place.st_dev;
}

bool syncFile(const QString &path)
{
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return synced;
}

// Makes a rename in the folder durable; some file systems cannot sync a folder, which is no
// failure of the file itself.
void syncFolder(const QString &folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

QString fileExtension(const QString &fileName)
{
    const QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    // Only the last dot of the last path part counts: "a.b/c.tar.gz" gives ".gz", a name without a
    // dot gives an empty extension, and ".hidden" is all extension.
    return dot < 0 ? QString() : name.mid(dot);
}

QString fileBaseName(const QString &fileName)
{
    const QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    return name.left(name.size() - fileExtension(name).size());
}

QString uniqueFileName(const QString &folder, const QString &name, const QString &extension)
{
    QString path = folder + fitFileName(name, extension);
    // A dangling symbolic link makes exists false, so isSymLink is checked too. Numbers " (1)", "
    // (2)" and on are tried until a name is free.
    for (int n = 1; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = folder + fitFileName(name, QStringLiteral(" (%1)").arg(n) + extension);
    return path;
}

qint64 fileSize(const QString &path)
{
    struct stat info {};
    if (::stat(encoded(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return qint64(info.st_size);
}

bool isAudioExtension(const QString &extension)
{
    return extension == QLatin1String(".mp3") || extension == QLatin1String(".ogg")
        || extension == QLatin1String(".flac") || extension == QLatin1String(".m4a");
}

bool renameNoReplace(const QString &source, const QString &target)
{
    const QByteArray from = encoded(source);
    const QByteArray to = encoded(target);
    // With RENAME_NOREPLACE the rename fails with EEXIST instead of replacing. EINVAL or ENOSYS
    // means the file system or kernel lacks the flag.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link refuses an existing name as well.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

void cleanCache(const QString &cacheFolder)
{
    if (cacheFolder.isEmpty() || !QFileInfo(cacheFolder).isDir())
        return;
    // Only files directly in the folder are removed, and names ending in ".tmp" in any letter case
    // are kept.
    const QStringList entries = QDir(cacheFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries)
        if (!entry.toLower().endsWith(QLatin1String(".tmp")))
            QFile::remove(cacheFolder + entry);
}

QString makeJobFolder(const QString &downloadFolder)
{
    // mkdtemp replaces the six X characters and creates the folder with owner-only access;
    // isLeftoverJobFolder later looks for exactly that shape.
    QByteArray pattern = encoded(downloadFolder + kJobFolderPrefix + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return {};
    const QString folder = QFile::decodeName(pattern) + u'/';
    // The marker must be new and not a link. Without it the folder would never be recognized as a
    // leftover, so the folder is removed and nothing is returned.
    const int marker = ::open(encoded(folder + kJobFolderMarker).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (marker < 0) {
        ::rmdir(pattern.constData());
        return {};
    }
    ::close(marker);
    return folder;
}

bool isLeftoverJobFolder(const QString &downloadFolder, const QString &entry)
{
    const QByteArray name = encoded(entry);
    const QByteArray prefix = encoded(kJobFolderPrefix);
    // A leftover must be the prefix plus exactly six alphanumeric characters, a real folder owned
    // by this user, and hold the marker as a regular file. lstat keeps a symbolic link from
    // passing either check.
    if (!name.startsWith(prefix) || name.size() != prefix.size() + 6)
        return false;
    for (const char c : name.mid(prefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    struct stat folder {};
    if (::lstat(encoded(downloadFolder + entry).constData(), &folder) != 0 || !S_ISDIR(folder.st_mode)
        || folder.st_uid != ::getuid())
        return false;
    struct stat marker {};
    return ::lstat(encoded(downloadFolder + entry + u'/' + kJobFolderMarker).constData(), &marker) == 0
        && S_ISREG(marker.st_mode);
}

void removeLeftoverJobFolders(const QString &downloadFolder)
{
    const QStringList entries =
        QDir(downloadFolder).entryList({kJobFolderPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &entry : entries)
        if (isLeftoverJobFolder(downloadFolder, entry))
            deleteFolderTree(downloadFolder + entry);
}

QString placeWithoutReplacing(const QString &source, const QString &folder, const QString &name,
                              const QString &extension, const QString &stagingFolder, QString *reason,
                              const std::atomic<bool> *stop)
{
    QString from = source;
    int failure = 0;
    // The content reaches the disk before the file gets its final name, so that a crash never
    // leaves a finished-looking name on a short file. A copy is synced as it is made.
    if (onSameFileSystem(source, folder) && !syncFile(source))
        failure = errno;
    // Each try takes a fresh free name. EEXIST means another file took that name between the check
    // and the rename, so the loop tries again, up to 1000 times.
    for (int attempt = 0; failure == 0 && attempt < 1000; ++attempt) {
        const QString target = uniqueFileName(folder, name, extension);
        if (renameNoReplace(from, target)) {
            syncFolder(folder);
            return target;
        }
        failure = errno;
        if (failure == EEXIST) {
            failure = 0;
            continue;
        }
        // Only the first cross-file-system failure leads to a copy. Once from is the staged copy,
        // or when no staging folder was given, EXDEV ends the loop.
        if (failure != EXDEV || from != source || stagingFolder.isEmpty())
            break;
        // Another file system: copy next to the final place first, so that the last step is a rename.
        const QString staged = stagingFolder + QStringLiteral("placing") + extension;
        if (!copyToNewFile(source, staged, stop)) {
            failure = errno;
            break;
        }
        failure = 0;
        from = staged;
    }
    // A staged copy that could not be renamed is removed.
    if (from != source)
        QFile::remove(from);
    if (reason)
        *reason = qt_error_string(failure != 0 ? failure : EEXIST);
    return {};
}
