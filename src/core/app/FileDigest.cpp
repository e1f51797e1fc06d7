#include "app/FileDigest.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace {

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

QString finish(EVP_MD_CTX *context)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest, &length) != 1)
        return {};
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

bool hashStream(QFile &file, EVP_MD_CTX *context)
{
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(buffer.data(), buffer.size());
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (EVP_DigestUpdate(context, buffer.constData(), size_t(got)) != 1)
            return false;
    }
}

} // namespace

QString fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
        return {};

    const qint64 size = file.size();
    if (size >= kDigestInMemoryMin && size < kDigestInMemoryLimit) {
        const QByteArray whole = file.readAll();
        if (whole.size() == size) {
            if (EVP_DigestUpdate(context.get(), whole.constData(), size_t(whole.size())) != 1)
                return {};
            return finish(context.get());
        }
        // A short read: hash the open file from its start instead.
        if (!file.seek(0))
            return {};
    }
    if (!hashStream(file, context.get()))
        return {};
    return finish(context.get());
}
