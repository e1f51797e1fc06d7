#include "download/JobFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Copies into a new file that must not exist yet; the copy is flushed to disk before it counts.
bool copyToNewFile(const QString &source, const QString &target)
{
    const int in = ::open(encoded(source).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::open(encoded(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t wrote = ::write(out, buffer + done, size_t(got - done));
            if (wrote < 0 && errno == EINTR)
                continue;
            ok = wrote > 0;
            done += wrote > 0 ? wrote : 0;
        }
        if (!ok)
            break;
    }
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
    ::close(in);
    if (!ok)
        ::unlink(encoded(target).constData());
    return ok;
}

} // namespace

QString fileExtension(const QString &fileName)
{
    const QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot);
}

QString fileBaseName(const QString &fileName)
{
    const QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    return name.left(name.size() - fileExtension(name).size());
}

QString uniqueFileName(const QString &folder, const QString &name, const QString &extension)
{
    QString path = folder + name + extension;
    for (int n = 1; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = folder + name + QStringLiteral(" (%1)").arg(n) + extension;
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

void nameDownloadedPieces(const QString &cacheFolder, const QString &finalExtension)
{
    const QString videoPath = cacheFolder + QStringLiteral("Video") + finalExtension;
    const QString audioPath = cacheFolder + QStringLiteral("Audio.mp4");
    const bool audioJob = isAudioExtension(finalExtension);
    const QStringList entries = QDir(cacheFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : entries) {
        const QString extension = fileExtension(entry);
        QString target;
        if (entry.contains(QLatin1String("f251")) || extension == QLatin1String(".m4a"))
            target = audioJob ? videoPath : audioPath;
        else if (extension == QLatin1String(".mp4") || extension == QLatin1String(".webm")
                 || extension == QLatin1String(".3gp"))
            target = videoPath;
        if (!target.isEmpty() && cacheFolder + entry != target)
            renameNoReplace(cacheFolder + entry, target);
    }
}

void cleanCache(const QString &cacheFolder)
{
    if (cacheFolder.isEmpty() || !QFileInfo(cacheFolder).isDir())
        return;
    const QStringList entries = QDir(cacheFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries)
        if (!entry.toLower().endsWith(QLatin1String(".tmp")))
            QFile::remove(cacheFolder + entry);
}

QString makeJobFolder(const QString &downloadFolder)
{
    QByteArray pattern = encoded(downloadFolder + QStringLiteral(".vellora-XXXXXX"));
    if (!::mkdtemp(pattern.data()))
        return {};
    return QFile::decodeName(pattern) + u'/';
}

void removeLeftoverJobFolders(const QString &downloadFolder)
{
    const QStringList entries =
        QDir(downloadFolder).entryList({QStringLiteral(".vellora-*")}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &entry : entries) {
        struct stat info {};
        const QString path = downloadFolder + entry;
        if (::lstat(encoded(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid())
            QDir(path).removeRecursively();
    }
}

QString placeWithoutReplacing(const QString &source, const QString &folder, const QString &name,
                              const QString &extension, const QString &stagingFolder)
{
    QString from = source;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString target = uniqueFileName(folder, name, extension);
        if (renameNoReplace(from, target))
            return target;
        if (errno == EEXIST)
            continue;
        if (errno != EXDEV || from != source || stagingFolder.isEmpty())
            break;
        // Another file system: copy next to the final place first, so that the last step is a rename.
        const QString staged = stagingFolder + QStringLiteral("placing") + extension;
        if (!copyToNewFile(source, staged))
            return {};
        from = staged;
    }
    if (from != source)
        QFile::remove(from);
    return {};
}
