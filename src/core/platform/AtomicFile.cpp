#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

WriteResult writeFileAtomically(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    // Unbuffered, so that every write reaches the system here: a buffered write that the disk
    // or a size limit cuts short at the final flush goes unnoticed, and the cut file would
    // replace the whole one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return WriteResult::failure(path, file.errorString());
    for (qint64 done = 0; done < content.size();) {
        // After a short write the next one fails and carries the system's reason.
        const qint64 written = file.write(content.constData() + done, content.size() - done);
        if (written <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return WriteResult::failure(path, reason);
        }
        done += written;
    }
    if (!file.commit())
        return WriteResult::failure(path, file.errorString());
    return WriteResult::success(path);
}

WriteResult makeFolderFor(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    errno = 0;
    if (QDir().mkpath(folder))
        return WriteResult::success(path);
    // mkpath keeps the reason of the mkdir that failed in errno; an existing non-folder has none.
    const int error = errno != 0 ? errno : ENOTDIR;
    return WriteResult::failure(path, QString::fromLocal8Bit(std::strerror(error)));
}

bool readWholeFile(const QString &path, QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    content = file.readAll();
    return file.error() == QFile::NoError;
}

bool readWholeFile(const QString &path, QByteArray &content, qint64 maxSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Read one byte past the limit: the file may have grown since its size was asked.
    const QByteArray bytes = file.read(maxSize + 1);
    if (file.error() != QFile::NoError || bytes.size() > maxSize)
        return false;
    content = bytes;
    return true;
}
