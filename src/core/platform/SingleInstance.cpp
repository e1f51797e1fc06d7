#include "platform/SingleInstance.h"

#include "platform/AppFolders.h"

#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
constexpr char kInstanceName[] = "Vellora";
constexpr int kSignalTimeoutMs = 2000;
// A signal is the instance name on one line and, optionally, a percent-encoded link on the next;
// a peer that sends more than this is not one of ours.
constexpr qsizetype kMaxSignalBytes = 64 * 1024;
constexpr int kListenBacklog = 16;

bool socketAddress(const QString &path, sockaddr_un &address)
{
    const QByteArray name = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

bool sendAll(int descriptor, const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written = ::send(descriptor, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false; // includes the send time-out running out
        sent += written;
    }
    return true;
}

// The later start's side: connect, say who it is and what link it brings, and leave. A
// running instance that does not take the message within the time-out is given up on.
void signalRunningInstance(const QString &socketPath, const QString &link)
{
    sockaddr_un address;
    if (!socketAddress(socketPath, address))
        return;
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return;
    timeval limit{kSignalTimeoutMs / 1000, (kSignalTimeoutMs % 1000) * 1000};
    ::setsockopt(descriptor, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit); // bounds connect too
    int connected;
    do {
        connected = ::connect(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address);
    } while (connected < 0 && errno == EINTR);
    if (connected == 0) {
        QByteArray message = QByteArray(kInstanceName) + '\n';
        if (!link.isEmpty())
            message += link.toUtf8().toPercentEncoding() + '\n';
        sendAll(descriptor, message);
    }
    ::close(descriptor);
}

} // namespace

SingleInstance::SingleInstance(const QString &runtimeFolder, QObject *parent)
    : QObject(parent),
      lockPath_(withFinalSeparator(runtimeFolder) + QLatin1String(kInstanceName) + QStringLiteral(".lock")),
      socketPath_(withFinalSeparator(runtimeFolder) + QLatin1String(kInstanceName) + QStringLiteral(".socket"))
{
}

SingleInstance::~SingleInstance()
{
    while (!callers_.empty())
        dropCaller(callers_.begin());
    if (listener_ >= 0) {
        delete incoming_;
        ::close(listener_);
        ::unlink(QFile::encodeName(socketPath_).constData());
    }
    if (lockDescriptor_ >= 0)
        ::close(lockDescriptor_);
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

    // Nothing is written to the file, so taking the lock costs no wait for the disk.
    const int descriptor =
        ::open(QFile::encodeName(lockPath_).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (descriptor < 0)
        return Outcome::Failed;
    int locked;
    do {
        locked = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        lockDescriptor_ = descriptor;
        return listen() ? Outcome::First : Outcome::Failed;
    }
    const int error = errno;
    ::close(descriptor);
    if (error != EWOULDBLOCK)
        return Outcome::Failed;
    signalRunningInstance(socketPath_, forwardedLink);
    return Outcome::AnotherRuns;
}

bool SingleInstance::listen()
{
    sockaddr_un address;
    if (!socketAddress(socketPath_, address))
        return false;
    // Holding the lock proves that any socket file left here belongs to a dead instance.
    ::unlink(address.sun_path);
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0)
        return false;
    // The folder is private already; the socket itself is the user's alone as well.
    if (::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(descriptor, kListenBacklog) != 0) {
        ::close(descriptor);
        return false;
    }
    listener_ = descriptor;
    incoming_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
    connect(incoming_, &QSocketNotifier::activated, this, &SingleInstance::acceptCallers);
    return true;
}

void SingleInstance::acceptCallers()
{
    for (;;) {
        const int descriptor = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN: all taken; anything else: the next activation tries again
        }
        const auto caller = callers_.insert(callers_.end(), Caller{descriptor, nullptr, {}, false});
        caller->readable = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
        connect(caller->readable, &QSocketNotifier::activated, this, [this, caller] { readCaller(caller); });
    }
}

void SingleInstance::readCaller(std::list<Caller>::iterator caller)
{
    char buffer[4096];
    bool ended = false;
    for (;;) {
        const ssize_t got = ::read(caller->descriptor, buffer, sizeof buffer);
        if (got > 0) {
            caller->pending.append(buffer, got);
            if (caller->pending.size() > kMaxSignalBytes)
                break;
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        ended = got == 0 || errno != EAGAIN;
        break;
    }

    // The first line marks a start that has signalled; a link line may follow it.
    qsizetype lineEnd;
    while ((lineEnd = caller->pending.indexOf('\n')) >= 0) {
        const QByteArray line = caller->pending.left(lineEnd).trimmed();
        caller->pending.remove(0, lineEnd + 1);
        if (!caller->greeted) {
            if (line != kInstanceName) {
                dropCaller(caller);
                return;
            }
            caller->greeted = true;
            if (OnSignal)
                OnSignal();
            continue;
        }
        dropCaller(caller);
        const QString link = QString::fromUtf8(QByteArray::fromPercentEncoding(line));
        if (!link.isEmpty() && OnLink)
            OnLink(link);
        return;
    }
    if (ended || caller->pending.size() >= kMaxSignalBytes)
        dropCaller(caller);
}

void SingleInstance::dropCaller(std::list<Caller>::iterator caller)
{
    // The notifier may be the one whose signal is running: it goes once that has returned.
    caller->readable->setEnabled(false);
    caller->readable->deleteLater();
    ::close(caller->descriptor);
    callers_.erase(caller);
}
