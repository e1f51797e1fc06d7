#include "platform/SingleInstance.h"

#include "platform/AppFolders.h"

#include <QLocalSocket>
#include <QStandardPaths>
#include <QVariant>

namespace {
constexpr char kInstanceName[] = "Vellora";
constexpr int kSignalTimeoutMs = 2000;
// A signal is the instance name on one line and, optionally, a percent-encoded link on the next;
// a peer that sends more than this is not one of ours.
constexpr qint64 kMaxSignalBytes = 64 * 1024;
}

SingleInstance::SingleInstance(const QString &runtimeFolder, QObject *parent)
    : QObject(parent),
      lockPath_(withFinalSeparator(runtimeFolder) + QLatin1String(kInstanceName) + QStringLiteral(".lock")),
      socketPath_(withFinalSeparator(runtimeFolder) + QLatin1String(kInstanceName) + QStringLiteral(".socket")),
      lock_(lockPath_)
{
    // Only a dead owner makes the lock stale, never its age: a run may last for weeks.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close();
}

QString SingleInstance::defaultRuntimeFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
            + QStringLiteral("/VelloraRuntime");
    return withFinalSeparator(folder);
}

SingleInstance::Outcome SingleInstance::acquire(const QString &forwardedLink)
{
    const QString folder = lockPath_.left(lockPath_.lastIndexOf(u'/') + 1);
    if (!ensurePrivateFolder(folder))
        return Outcome::Failed;

    if (lock_.tryLock(0)) {
        // Holding the lock proves that any socket file left here belongs to a dead instance.
        QLocalServer::removeServer(socketPath_);
        server_ = std::make_unique<QLocalServer>();
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        if (!server_->listen(socketPath_))
            return Outcome::Failed;
        connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptSignals);
        return Outcome::First;
    }
    if (lock_.error() != QLockFile::LockFailedError)
        return Outcome::Failed;

    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (socket.waitForConnected(kSignalTimeoutMs)) {
        socket.write(kInstanceName);
        socket.write("\n");
        if (!forwardedLink.isEmpty()) {
            socket.write(forwardedLink.toUtf8().toPercentEncoding());
            socket.write("\n");
        }
        socket.waitForBytesWritten(kSignalTimeoutMs);
        socket.disconnectFromServer();
    }
    return Outcome::AnotherRuns;
}

void SingleInstance::acceptSignals()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        socket->setReadBufferSize(kMaxSignalBytes);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readSignal(socket); });
    }
}

void SingleInstance::readSignal(QLocalSocket *socket)
{
    // The first line marks a start that has signalled; a link line may follow it.
    const char greetedMark[] = "greeted";
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine().trimmed();
        if (!socket->property(greetedMark).toBool()) {
            if (line != kInstanceName) {
                socket->abort();
                return;
            }
            socket->setProperty(greetedMark, true);
            if (OnSignal)
                OnSignal();
            continue;
        }
        socket->disconnectFromServer();
        const QString link = QString::fromUtf8(QByteArray::fromPercentEncoding(line));
        if (!link.isEmpty() && OnLink)
            OnLink(link);
        return;
    }
    if (socket->bytesAvailable() >= kMaxSignalBytes)
        socket->abort();
}
