#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

// SHA-256 of data that arrives in pieces. It uses libcrypto, opened on first use (it hashes with
// the processor's SHA instructions, several times faster than a portable implementation, and is
// not mapped at start), and falls back to QCryptographicHash where libcrypto cannot be loaded.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(const char *data, qint64 length);
    // Lower-case hexadecimal; the hash is finished by the first call.
    QString hex();

private:
    void *context_ = nullptr;
    QCryptographicHash fallback_{QCryptographicHash::Sha256};
    QString result_;
};
