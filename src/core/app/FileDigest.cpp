#include "app/FileDigest.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

bool hashStream(QFile &file, QCryptographicHash &hash)
{
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        hash.addData(QByteArrayView(buffer.constData(), got));
    }
}

} // namespace

// QtCore's MD5 rather than a crypto library's: the check runs at every start, and loading and
// initialising a whole crypto library for two small files would cost more than the hashing.
QString fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);

    const qint64 size = file.size();
    if (size >= kDigestInMemoryMin && size < kDigestInMemoryLimit) {
        const QByteArray whole = file.readAll();
        if (whole.size() == size) {
            hash.addData(whole);
            return QString::fromLatin1(hash.result().toHex());
        }
        // A short read: hash the open file from its start instead.
        if (!file.seek(0))
            return {};
    }
    if (!hashStream(file, hash))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}
