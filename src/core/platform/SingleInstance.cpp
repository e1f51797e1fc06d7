#include "platform/SingleInstance.h"

#include "platform/AppFolders.h"

#include <QLocalSocket>
#include <QStandardPaths>

namespace {
constexpr char kInstanceName[] = "Vellora";
constexpr int kSignalTimeoutMs = 2000;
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

SingleInstance::Outcome SingleInstance::acquire()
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
        socket.waitForBytesWritten(kSignalTimeoutMs);
        socket.disconnectFromServer();
    }
    return Outcome::AnotherRuns;
}

void SingleInstance::acceptSignals()
{
    while (QLocalSocket *socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine())
                return;
            const QByteArray message = socket->readLine().trimmed();
            socket->disconnectFromServer();
            if (message == kInstanceName && OnSignal)
                OnSignal();
        });
    }
}
