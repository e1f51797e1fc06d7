/*
 * Reads the primary-key fingerprints out of a binary keyring with a small OpenPGP packet walker,
 * runs gpgv on a detached signature with that keyring, and judges only gpgv's machine-readable
 * status lines against those fingerprints. Start fills fingerprints_ before it launches gpgv. The
 * capture's OnFinished hands them to signatureAccepted, and finish delivers every verdict through
 * the event loop.
 */
#include "tools/SignatureCheck.h"

#include "platform/AtomicFile.h"
#include "process/ConsoleCapture.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace {

// Tag 6 is the public primary key packet. Subkey packets carry another tag and are skipped.
constexpr int kPublicKeyTag = 6;
constexpr qint64 kMaxKeyringSize = 4 * 1024 * 1024;

// One OpenPGP packet: its tag and body, or false at the end or on a malformed header.
bool nextPacket(const QByteArray &data, qsizetype &offset, int &tag, QByteArray &body)
{
    if (offset >= data.size())
        return false;
    const auto byte = [&data](qsizetype at) { return quint8(data.at(at)); };
    const quint8 header = byte(offset);
    // Bit 7 is set in every packet header. A clear bit means the data is not a packet stream, and
    // the walk stops there.
    if ((header & 0x80) == 0)
        return false;
    qsizetype at = offset + 1;
    qint64 length = 0;
    const auto available = [&data, &at](qsizetype count) { return at + count <= data.size(); };
    if (header & 0x40) {
        tag = header & 0x3f;
        if (!available(1))
            return false;
        const quint8 first = byte(at++);
        // In the new format a first byte below 192 is the length itself. From 192 to 223 it takes
        // a second byte, so 193 then 10 gives (1 << 8) + 10 + 192 = 458. A first byte of 255 is
        // followed by a four-byte big-endian length.
        if (first < 192) {
            length = first;
        } else if (first < 224) {
            if (!available(1))
                return false;
            length = ((first - 192) << 8) + byte(at++) + 192;
        } else if (first == 255) {
            if (!available(4))
                return false;
            length = (qint64(byte(at)) << 24) | (byte(at + 1) << 16) | (byte(at + 2) << 8) | byte(at + 3);
            at += 4;
        } else {
            return false; // partial lengths do not occur in keys
        }
    } else {
        // In the old format the tag sits in bits 5 to 2, and the low two bits pick a 1-, 2- or
        // 4-byte length. Type 3, the indeterminate length, is refused.
        tag = (header >> 2) & 0x0f;
        const int lengthBytes = (header & 3) == 0 ? 1 : (header & 3) == 1 ? 2 : (header & 3) == 2 ? 4 : 0;
        if (lengthBytes == 0 || !available(lengthBytes))
            return false;
        for (int i = 0; i < lengthBytes; ++i)
            length = (length << 8) | byte(at++);
    }
    // The body must lie wholly inside the data. On any false return offset is left unchanged.
    if (length < 0 || at + length > data.size())
        return false;
    body = data.mid(at, length);
    offset = at + length;
    return true;
}

} // namespace

QStringList keyringFingerprints(const QByteArray &keyring)
{
    QStringList fingerprints;
    qsizetype offset = 0;
    int tag = 0;
    QByteArray body;
    // The walk ends at the first malformed packet and keeps the fingerprints found before it.
    while (nextPacket(keyring, offset, tag, body)) {
        // Version 4 keys: SHA-1 over 0x99, the two-byte length and the key packet's body.
        if (tag != kPublicKeyTag || body.isEmpty() || body.at(0) != 4 || body.size() > 0xffff)
            continue;
        // The body must fit the two-byte length field, hence the 0xffff limit above. The result is
        // 40 upper-case hexadecimal characters.
        QByteArray hashed;
        hashed.append(char(0x99));
        hashed.append(char((body.size() >> 8) & 0xff));
        hashed.append(char(body.size() & 0xff));
        hashed.append(body);
        fingerprints.append(QString::fromLatin1(QCryptographicHash::hash(hashed, QCryptographicHash::Sha1).toHex().toUpper()));
    }
    return fingerprints;
}

bool signatureAccepted(int exitCode, const QByteArray &statusLines, const QStringList &fingerprints, QString *reason)
{
    const auto refuse = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    bool valid = false;
    // A line that does not start with [GNUPG:] is ignored. A PLAINTEXT line refuses at once,
    // before the exit code and VALIDSIG are weighed.
    for (const QByteArray &line : statusLines.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() < 2 || fields.at(0) != "[GNUPG:]")
            continue;
        if (fields.at(1) == "PLAINTEXT")
            return refuse(QStringLiteral("the signature carries signed text instead of signing the checksums"));
        // VALIDSIG <signing key> <date> <time> <expiry> <version> <reserved> <algorithm> <hash> <class> <primary key>
        if (fields.at(1) == "VALIDSIG" && fields.size() >= 12
            && fingerprints.contains(QString::fromLatin1(fields.at(11)).toUpper()))
            valid = true;
    }
    if (exitCode != 0)
        return refuse(QStringLiteral("gpgv found no good signature (exit code %1)").arg(exitCode));
    // Because of this order, a zero exit with a VALIDSIG naming a key outside the keyring still
    // fails, with the "not signed" reason.
    if (!valid)
        return refuse(QStringLiteral("the checksums are not signed by the release-signing key"));
    return true;
}

SignatureCheck::SignatureCheck(QObject *parent) : QObject(parent) {}

SignatureCheck::~SignatureCheck() = default;

void SignatureCheck::Start(const QString &keyringPath, const QString &signaturePath, const QString &signedPath)
{
    // The same absolute path is read here and given to gpgv, so the fingerprints judged are those
    // of the keyring gpgv checks with.
    const QString keyring = QFileInfo(keyringPath).absoluteFilePath();
    QByteArray keys;
    // An unreadable or oversized keyring, or one holding no version 4 primary key, fails before
    // gpgv is run.
    if (!readWholeFile(keyring, keys, kMaxKeyringSize) || (fingerprints_ = keyringFingerprints(keys)).isEmpty()) {
        finish(ToolOutcome::failed(ToolFailure::Signature, QStringLiteral("the keyring %1 cannot be read").arg(keyring)));
        return;
    }
    // Held in a member so the capture outlives Start. fingerprints_ is read only when the capture
    // finishes.
    gpgv_ = std::make_unique<ConsoleCapture>();
    gpgv_->OnFinished = [this](ConsoleCapture *run) {
        QString reason;
        if (signatureAccepted(run->ExitCode(), run->Output(), fingerprints_, &reason))
            finish({});
        else
            finish(ToolOutcome::failed(ToolFailure::Signature, reason));
    };
    // Status lines on standard output: only they are judged.
    if (!gpgv_->Start(QStringList{Program, QStringLiteral("--keyring"), keyring, QStringLiteral("--status-fd"),
                                  QStringLiteral("1"), QStringLiteral("--"), signaturePath, signedPath}))
        finish(ToolOutcome::failed(ToolFailure::Signature, QStringLiteral("gpgv cannot be run: %1").arg(gpgv_->StartError())));
}

void SignatureCheck::finish(const ToolOutcome &outcome)
{
    // Reported from the event loop, never from inside Start or the capture's own report.
    QMetaObject::invokeMethod(this, [this, outcome] {
        if (OnEnd)
            OnEnd(this, outcome);
    }, Qt::QueuedConnection);
}
