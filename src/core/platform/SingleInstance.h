#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalSocket;

// One running instance per user: a lock file held for the whole run and a local socket through
// which a later start asks the running instance to come forward, and hands it the link it was
// started with. Both live in the user's private runtime folder. A lock left by a killed instance is recognised as stale and taken over; a
// live one never is.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Outcome { First, AnotherRuns, Failed };

    explicit SingleInstance(const QString &runtimeFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock; the first instance starts listening, a later one signals the first and
    // passes on the link, if any.
    Outcome acquire(const QString &forwardedLink = QString());

    // Called on the owner's thread each time another start signals this instance.
    std::function<void()> OnSignal;
    // Called on the owner's thread, after OnSignal, when that start passed on a link.
    std::function<void(const QString &link)> OnLink;

    static QString defaultRuntimeFolder();

private:
    void acceptSignals();
    void readSignal(QLocalSocket *socket);

    QString lockPath_;
    QString socketPath_;
    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
};
