/*
 * Support for tests: a private folder tree per test, file writing and reading, a wait that pumps
 * events, CI detection, a scoped file-size limit and a wrapper that drops root.
 */
#include "support/TestFolders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

TestFolders::TestFolders()
{
    const QString base = dir_.path() + u'/';
    folders_ = AppFolders::formed(base + QStringLiteral("app"), base + QStringLiteral("tmp"),
                                  base + QStringLiteral("cache"), base + QStringLiteral("config"),
                                  base + QStringLiteral("Documents"));
    // Only tmp is created here; the other folders are left for the code under test.
    QDir().mkpath(base + QStringLiteral("tmp"));
}

void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A failing ASSERT in a void helper returns from this helper only, yet the test is still
    // marked failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives empty bytes, just as an empty file does.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray textFileOf(const QStringList &lines)
{
    // For {"a","b"} the result is the byte-order mark, then "a\r\nb\r\n"; an empty list gives the
    // mark alone.
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is checked before the deadline, so a condition that already holds passes even
    // with a timeout of 0.
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

bool runningUnderCi()
{
    // "TRUE" also counts, but "1" does not.
    return qEnvironmentVariable("CI").compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    previousSoft_ = qint64(limit.rlim_cur);
    previousHard_ = qint64(limit.rlim_max);
    // With SIGXFSZ ignored, an oversized write fails with EFBIG instead of ending the process.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes; a value above the hard limit makes setrlimit fail, which the
    // EXPECT reports.
    limit.rlim_cur = rlim_t(bytes);
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit()
{
    const rlimit limit{rlim_t(previousSoft_), rlim_t(previousHard_)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler_);
}

QStringList asUnprivilegedUser(const QStringList &commandLine)
{
    // Only an effective root user bypasses file modes; for anyone else the command line is
    // returned unchanged.
    if (::geteuid() != 0)
        return commandLine;
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                       QStringLiteral("--clear-groups"), QStringLiteral("--")}
        + commandLine;
}
