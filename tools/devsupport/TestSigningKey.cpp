/*
 * Creates a throwaway GnuPG home holding one ed25519 signing key and writes that key's public
 * keyring to a file. All gpg runs share one helper, which points GNUPGHOME at the private folder
 * and runs without prompts. valid_ records whether key creation and keyring export both succeeded,
 * error_ keeps the last gpg failure, and sign produces detached signatures with the key.
 */
#include "devsupport/TestSigningKey.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

const QString kUser = QStringLiteral("Vellora Test Release <release@vellora.invalid>");
constexpr int kGpgTimeoutMs = 120000;

} // namespace

TestSigningKey::TestSigningKey()
{
    // Only the owner may read, write or enter the home folder.
    QFile::setPermissions(home_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QByteArray keyring;
    // Each step runs only if the one before succeeded. An export that succeeds but writes nothing
    // still leaves the key invalid.
    valid_ = home_.isValid()
             && gpg({QStringLiteral("--quick-gen-key"), kUser, QStringLiteral("ed25519"), QStringLiteral("sign"), QStringLiteral("never")})
             && gpg({QStringLiteral("--export"), kUser}, {}, &keyring) && !keyring.isEmpty();
    if (valid_) {
        QFile file(keyringPath());
        valid_ = file.open(QIODevice::WriteOnly) && file.write(keyring) == keyring.size();
    }
}

TestSigningKey::~TestSigningKey()
{
    QProcess kill;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GNUPGHOME"), home_.path());
    kill.setProcessEnvironment(environment);
    // The same GNUPGHOME aims the kill at the daemons gpg started for this home, so none outlive
    // the object.
    kill.start(QStringLiteral("gpgconf"), {QStringLiteral("--kill"), QStringLiteral("all")});
    kill.waitForFinished(kGpgTimeoutMs);
}

QByteArray TestSigningKey::sign(const QByteArray &data)
{
    QByteArray signature;
    // A detached signature is written to standard output ("-"). On failure the result is empty and
    // error_ holds the reason.
    if (!gpg({QStringLiteral("--local-user"), kUser, QStringLiteral("--detach-sign"), QStringLiteral("--output"), QStringLiteral("-")},
             data, &signature))
        return {};
    return signature;
}

bool TestSigningKey::gpg(const QStringList &arguments, const QByteArray &input, QByteArray *output)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GNUPGHOME"), home_.path());
    process.setProcessEnvironment(environment);
    // Batch mode, loopback pinentry and an empty passphrase keep gpg from asking anything. --yes
    // lets it overwrite without confirmation.
    process.start(QStringLiteral("gpg"), QStringList{QStringLiteral("--batch"), QStringLiteral("--quiet"), QStringLiteral("--yes"),
                                                      QStringLiteral("--pinentry-mode"), QStringLiteral("loopback"),
                                                      QStringLiteral("--passphrase"), QString()}
                                              + arguments);
    if (!process.waitForStarted(kGpgTimeoutMs)) {
        error_ = QStringLiteral("gpg cannot be started: %1").arg(process.errorString());
        return false;
    }
    process.write(input);
    // Closing standard input lets gpg see the end of the data it signs. Calls without input send
    // nothing and close it at once.
    process.closeWriteChannel();
    if (!process.waitForFinished(kGpgTimeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error_ = QStringLiteral("gpg %1 failed: %2").arg(arguments.first(), QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}
