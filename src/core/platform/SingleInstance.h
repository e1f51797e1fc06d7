#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <list>
#include <memory>

class QSocketNotifier;

// One running instance per user: a lock held for the whole run and a local socket through which a
// later start asks the running instance to come forward, and hands it the link it was started
// with. Both live in the user's private runtime folder. The lock is the system's lock on a file,
// which ends with its holder however that ends, so a killed instance never blocks the next start
// and a live one is never taken over. The file itself stays: removing it could let a start that
// opened it just before lock an orphan while another start locks a new file.
//
// The socket is a plain Unix-domain socket watched by the event loop, which keeps the network
// library and its dependencies out of the program's start.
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
    // A later start connected to this instance.
    struct Caller {
        int descriptor = -1;
        QSocketNotifier *readable = nullptr;
        QByteArray pending;
        bool greeted = false;
    };

    bool listen();
    void acceptCallers();
    void readCaller(std::list<Caller>::iterator caller);
    void dropCaller(std::list<Caller>::iterator caller);

    QString lockPath_;
    QString socketPath_;
    int lockDescriptor_ = -1;
    int listener_ = -1;
    QSocketNotifier *incoming_ = nullptr;
    std::list<Caller> callers_;
};
