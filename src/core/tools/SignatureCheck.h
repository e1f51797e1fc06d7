#pragma once

#include "tools/ToolOutcome.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ConsoleCapture;

// The fingerprints (upper-case hexadecimal) of the primary keys in a binary OpenPGP keyring, the
// form `gpg --export` writes; empty when the file holds none or is not such a keyring.
QStringList keyringFingerprints(const QByteArray &keyring);

// Whether gpgv's status lines (--status-fd) and exit code say the signature is good and made
// by one of the given keys: exit 0, a VALIDSIG line naming one of them as the primary key, and
// no PLAINTEXT line (which would mean signed text inside the signature, not a detached one).
bool signatureAccepted(int exitCode, const QByteArray &statusLines, const QStringList &fingerprints, QString *reason);

// Checks a detached signature with gpgv against one keyring, given by absolute path. The
// answer comes on the owner's thread; nothing is judged from gpgv's messages for people.
class SignatureCheck : public QObject {
    Q_OBJECT
public:
    explicit SignatureCheck(QObject *parent = nullptr);
    ~SignatureCheck() override;

    QString Program = QStringLiteral("gpgv");
    std::function<void(SignatureCheck *sender, const ToolOutcome &outcome)> OnEnd;

    void Start(const QString &keyringPath, const QString &signaturePath, const QString &signedPath);

private:
    void finish(const ToolOutcome &outcome);

    std::unique_ptr<ConsoleCapture> gpgv_;
    QStringList fingerprints_;
};
