/*
 * Drives ConsoleCapture through /bin/sh scripts: standard output and error kept apart, the output
 * limit and error-tail limit, process-group cleanup, Stop, and a program that cannot start. Each
 * test calls Start, then polls IsRunning through ends() for up to 20 seconds before reading
 * results. OnFinished is the only callback used. Grandchildren are not the test's own children, so
 * their end is checked through kill and /proc instead of waiting on them.
 */
#include "process/ConsoleCapture.h"

#include "process/CommandLineSplit.h"
#include "support/TestFolders.h"

#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QString shell(const QString &script)
{
    // joinCommandLine quotes the script so it stays a single argument after -c.
    return joinCommandLine({u"/bin/sh"_qs, u"-c"_qs, script});
}

// Ended: no such process, or a zombie left for the system to collect.
bool processGone(pid_t pid)
{
    // /proc/<pid>/stat reads "pid (comm) state ...", so the state letter sits two characters after
    // the last ')'. The search runs from the end because comm may itself hold ')'. If the file is
    // missing, lastIndexOf gives -1, state becomes 1, and the state > 1 guard leaves only the kill
    // test.
    const QByteArray stat = readFile(u"/proc/%1/stat"_qs.arg(pid));
    const qsizetype state = stat.lastIndexOf(')') + 2;
    // kill with signal 0 sends nothing and fails once the pid no longer exists.
    return ::kill(pid, 0) != 0 || (state > 1 && state < stat.size() && stat.at(state) == 'Z');
}

bool ends(const ConsoleCapture &run)
{
    return waitUntil([&] { return !run.IsRunning(); }, 20000);
}

TEST(ConsoleCapture, OutputAndErrorArriveApart)
{
    ConsoleCapture run;
    int finished = 0;
    run.OnFinished = [&finished](ConsoleCapture *) { ++finished; };
    // The printf uses \r\n and leaves "three" without a line end. OutputLines must therefore strip
    // the CR and keep the unfinished last line. exit 3 gives a known exit code to check.
    ASSERT_TRUE(run.Start(shell(u"echo one; echo oops >&2; printf 'two\\r\\nthree'; exit 3"_qs)));
    ASSERT_TRUE(ends(run));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(run.OutputLines(), (QStringList{u"one"_qs, u"two"_qs, u"three"_qs}));
    EXPECT_EQ(run.ErrorTail(), QByteArray("oops\n"));
    EXPECT_EQ(run.ExitCode(), 3);
    EXPECT_FALSE(run.Truncated());
}

TEST(ConsoleCapture, LimitsKeepTheStartOfOutputAndTheEndOfErrors)
{
    ConsoleCapture run;
    run.OutputLimit = 1000;
    run.ErrorTailLimit = 10;
    // 100000 bytes of 'a' exceed OutputLimit 1000, so only the first 1000 are kept and Truncated
    // is set. The 20 bytes written to standard error keep only their last 10, ABCDEFGHIJ.
    ASSERT_TRUE(run.Start(shell(u"head -c 100000 /dev/zero | tr '\\0' a; printf '0123456789ABCDEFGHIJ' >&2"_qs)));
    ASSERT_TRUE(ends(run));
    EXPECT_EQ(run.Output(), QByteArray(1000, 'a'));
    EXPECT_TRUE(run.Truncated());
    EXPECT_EQ(run.ErrorTail(), QByteArray("ABCDEFGHIJ"));
}

TEST(ConsoleCapture, AGrandchildHoldingThePipesDoesNotHoldTheEnd)
{
    TestFolders world;
    const QString pidFile = world.root() + u"grandchild.pid"_qs;
    ConsoleCapture run;
    // The backgrounded sleep keeps the pipes open for 300 seconds after the shell exits. ends()
    // succeeds only if the run finishes on the shell's exit rather than on end of output.
    ASSERT_TRUE(run.Start(shell(u"echo done; sleep 300 & echo $! > '"_qs + pidFile + u"'"_qs)));
    ASSERT_TRUE(ends(run));
    EXPECT_EQ(run.OutputLines(), QStringList{u"done"_qs});
    const pid_t grandchild = readFile(pidFile).trimmed().toInt();
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(waitUntil([grandchild] { return processGone(grandchild); }, 5000)); // ended with the group
}

TEST(ConsoleCapture, StopKillsTheGroupAndReportsNothing)
{
    TestFolders world;
    const QString pidFile = world.root() + u"child.pid"_qs;
    ConsoleCapture run;
    bool reported = false;
    run.OnFinished = [&reported](ConsoleCapture *) { reported = true; };
    ASSERT_TRUE(run.Start(shell(u"sleep 300 & echo $! > '"_qs + pidFile + u"'; wait"_qs)));
    // Stop is called only once the pid file holds a pid, so the sleeper surely exists and can be
    // checked afterwards.
    ASSERT_TRUE(waitUntil([&] { return readFile(pidFile).trimmed().toInt() > 0; }));
    const pid_t sleeper = readFile(pidFile).trimmed().toInt();
    run.Stop();
    EXPECT_FALSE(run.IsRunning());
    EXPECT_TRUE(waitUntil([sleeper] { return processGone(sleeper); }, 5000));
    // This always-false wait just lets 100 ms of events pass, so a late OnFinished would still be
    // caught.
    waitUntil([] { return false; }, 100);
    EXPECT_FALSE(reported);
}

TEST(ConsoleCapture, ProgramThatCannotStartSaysWhy)
{
    ConsoleCapture run;
    // A failed start is reported by Start's return value and StartError, with nothing left
    // running.
    EXPECT_FALSE(run.Start(u"/nonexistent/program --list-formats"_qs));
    EXPECT_FALSE(run.StartError().isEmpty());
    EXPECT_FALSE(run.IsRunning());
}

} // namespace
