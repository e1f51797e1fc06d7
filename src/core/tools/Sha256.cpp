/*
 * Hashes with libcrypto's EVP functions when they can be loaded and with QCryptographicHash
 * otherwise. The constructor picks the path by whether a context could be made and initialised,
 * add feeds the chosen one, and hex finishes it once and keeps the text. The symbols are resolved
 * once per process through a function-local static shared by every Sha256.
 */
#include "tools/Sha256.h"

#include <dlfcn.h>

namespace {

// The few libcrypto functions used, looked up once; all null when it cannot be loaded.
struct Crypto {
    void *(*newContext)() = nullptr;
    void (*freeContext)(void *) = nullptr;
    const void *(*sha256)() = nullptr;
    int (*init)(void *, const void *, void *) = nullptr;
    int (*update)(void *, const void *, size_t) = nullptr;
    int (*final)(void *, unsigned char *, unsigned int *) = nullptr;

    static const Crypto &get()
    {
        // Initialised on the first call only, even when several threads call at once; later calls
        // reuse the same table.
        static const Crypto crypto = load();
        return crypto;
    }

private:
    static Crypto load()
    {
        Crypto crypto;
        void *library = ::dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return crypto;
        const auto symbol = [library](const char *name) { return ::dlsym(library, name); };
        crypto.newContext = reinterpret_cast<void *(*)()>(symbol("EVP_MD_CTX_new"));
        crypto.freeContext = reinterpret_cast<void (*)(void *)>(symbol("EVP_MD_CTX_free"));
        crypto.sha256 = reinterpret_cast<const void *(*)()>(symbol("EVP_sha256"));
        crypto.init = reinterpret_cast<int (*)(void *, const void *, void *)>(symbol("EVP_DigestInit_ex"));
        crypto.update = reinterpret_cast<int (*)(void *, const void *, size_t)>(symbol("EVP_DigestUpdate"));
        crypto.final = reinterpret_cast<int (*)(void *, unsigned char *, unsigned int *)>(symbol("EVP_DigestFinal_ex"));
        // One missing symbol clears them all, so checking newContext alone tells whether libcrypto
        // is usable.
        if (!crypto.newContext || !crypto.freeContext || !crypto.sha256 || !crypto.init || !crypto.update || !crypto.final)
            return {};
        return crypto;
    }
};

} // namespace

Sha256::Sha256()
{
    const Crypto &crypto = Crypto::get();
    if (!crypto.newContext)
        return;
    context_ = crypto.newContext();
    // A context that fails to initialise is freed and left null, so this object uses the fallback.
    // Nothing has been added yet, so the switch loses no data.
    if (context_ && crypto.init(context_, crypto.sha256(), nullptr) != 1) {
        crypto.freeContext(context_);
        context_ = nullptr;
    }
}

Sha256::~Sha256()
{
    if (context_)
        Crypto::get().freeContext(context_);
}

void Sha256::add(const char *data, qint64 length)
{
    if (context_)
        Crypto::get().update(context_, data, size_t(length));
    else
        fallback_.addData(QByteArrayView(data, length));
}

QString Sha256::hex()
{
    // The digest can be finished only once, so later calls return the saved text.
    if (!result_.isEmpty())
        return result_;
    QByteArray digest;
    if (context_) {
        // 32 bytes is the size of a SHA-256 digest, which gives 64 hexadecimal characters.
        unsigned char bytes[32];
        unsigned int length = 0;
        Crypto::get().final(context_, bytes, &length);
        digest = QByteArray(reinterpret_cast<const char *>(bytes), int(length));
    } else {
        digest = fallback_.result();
    }
    result_ = QString::fromLatin1(digest.toHex());
    return result_;
}
