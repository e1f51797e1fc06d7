#include "platform/AtomicFile.h"

#include <QFile>
#include <QSaveFile>

bool writeFileAtomically(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The explicit flush matters: a write that fails only when the buffer reaches the disk (a
    // full disk) is not reported by commit.
    if (file.write(content) != content.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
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
