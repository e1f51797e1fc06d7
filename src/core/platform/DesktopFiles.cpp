/*
 * Makes three desktop requests, each answered later by a callback on the receiver's event loop:
 * show a file in the file manager, let the user choose an application for it, and find whether a
 * default application exists. An installed handler replaces every outside call; it is called at
 * once with a method name and arguments, and its result is delivered queued. Without a handler,
 * the first two requests go over the session D-Bus and the third runs xdg-mime.
 */
#include "platform/DesktopFiles.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QMetaObject>
#include <QMimeDatabase>
#include <QProcess>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

namespace {

DesktopCallHandler &installedHandler()
{
    // A single process-wide handler; while it is empty, real calls are made.
    static DesktopCallHandler handler;
    return handler;
}

void answerLater(QObject *receiver, const DesktopAnswer &answer, bool answered)
{
    // Queued, so the answer never runs inside the caller's own call, just as with a real reply.
    QMetaObject::invokeMethod(receiver, [answer, answered] { answer(answered); }, Qt::QueuedConnection);
}

// Sends the call without waiting; the reply or its absence comes back through the event loop.
void callAsync(const QDBusMessage &call, QObject *receiver, const DesktopAnswer &answer)
{
    // 5000 ms is the call's timeout. The watcher is a child of receiver, and the connection uses
    // receiver as context, so destroying receiver drops the answer.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000), receiver);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, receiver, [watcher, answer] {
        watcher->deleteLater();
        // An error reply, a timeout included, answers false.
        answer(!watcher->isError());
    });
}

} // namespace

void setDesktopCallHandler(DesktopCallHandler handler)
{
    installedHandler() = std::move(handler);
}

void showItemInFileManager(const QString &path, QObject *receiver, DesktopAnswer answer)
{
    const QStringList uris{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)};
    if (installedHandler())
        return answerLater(receiver, answer, installedHandler()(QStringLiteral("ShowItems"), {uris}));
    if (!QDBusConnection::sessionBus().isConnected())
        return answerLater(receiver, answer, false);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The empty string fills the startup id argument.
    call << uris << QString();
    callAsync(call, receiver, answer);
}

void chooseApplicationFor(const QString &path, QObject *receiver, DesktopAnswer answer)
{
    if (installedHandler())
        return answerLater(receiver, answer, installedHandler()(QStringLiteral("OpenFile"), {path}));
    // The portal takes an open descriptor, not a path. A missing bus or a file that cannot be
    // opened answers false.
    const int fd = QDBusConnection::sessionBus().isConnected() ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0)
        return answerLater(receiver, answer, false);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
    // The empty string is the parent window id, and "ask" asks for the chooser to be shown.
    call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(fd))
         << QVariantMap{{QStringLiteral("ask"), true}};
    ::close(fd); // the descriptor object keeps its own copy
    callAsync(call, receiver, answer);
}

void findDefaultApplication(const QString &path, QObject *receiver, DesktopAnswer report)
{
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    if (installedHandler())
        return answerLater(receiver, report, installedHandler()(QStringLiteral("DefaultApplication"), {type}));
    auto *lookup = new QProcess(receiver);
    QObject::connect(lookup, &QProcess::finished, receiver, [lookup, report](int, QProcess::ExitStatus) {
        // Any non-blank output counts as a default found; the exit code is not looked at.
        const bool found = !lookup->readAllStandardOutput().trimmed().isEmpty();
        lookup->deleteLater();
        report(found);
    });
    QObject::connect(lookup, &QProcess::errorOccurred, receiver, [lookup, report](QProcess::ProcessError error) {
        // Only a failed start is answered here; for other errors the answer is left to finished.
        if (error != QProcess::FailedToStart)
            return;
        lookup->deleteLater();
        report(false);
    });
    lookup->setStandardInputFile(QProcess::nullDevice());
    lookup->setStandardErrorFile(QProcess::nullDevice());
    lookup->start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
}
