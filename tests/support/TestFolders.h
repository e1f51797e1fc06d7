#pragma once

#include "platform/AppFolders.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// A world of its own for one test: every folder the application uses lies below one
// temporary folder that disappears with the test.
class TestFolders {
public:
    TestFolders();

    QString root() const { return dir_.path() + u'/'; }
    const AppFolders &folders() const { return folders_; }

private:
    QTemporaryDir dir_;
    AppFolders folders_;
};

// Writes a file, creating its folder; fails the test when it cannot.
void writeFile(const QString &path, const QByteArray &content);
QByteArray readFile(const QString &path);

// The bytes of a text file as the application writes it: UTF-8 with a byte-order mark, CR LF.
QByteArray textFileOf(const QStringList &lines);

// Waits, pumping the event loop, until the condition holds or the time is up.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);

// True when the tests run under continuous integration (CI=true): there nothing may skip.
bool runningUnderCi();

// Skips the calling test when something it needs is missing on this machine; under CI the
// missing piece is a failure instead, so a CI run can never pass with the test left out.
#define SKIP_OR_FAIL_UNLESS(condition, reason)                                                    \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            if (runningUnderCi())                                                                 \
                FAIL() << "missing under CI: " << reason;                                         \
            GTEST_SKIP() << reason;                                                               \
        }                                                                                         \
    } while (0)

// While it lives, no file of this process may grow beyond the given size: a write past it fails
// with "File too large", for root too, as a full disk would. The signal it raises is ignored.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    qint64 previousSoft_ = -1;
    qint64 previousHard_ = -1;
    void (*previousHandler_)(int) = nullptr;
};

// The command line that runs a program as an unprivileged user when the tests run as root
// (setpriv to uid and gid 65534), so that file modes stop its writes; unchanged otherwise.
QStringList asUnprivilegedUser(const QStringList &commandLine);
