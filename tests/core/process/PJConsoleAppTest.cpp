/*
 * Tests run TPJConsoleApp::Execute on shell command lines and check what it reports afterwards:
 * ErrorCode and ErrorMessage, ExitCode, TimeToLive, ElapsedTime, and how often OnStart, OnWork and
 * OnComplete fired. Callbacks are set before Execute, which returns only once the child has ended,
 * timed out or been terminated. OnWork is where a test reads state or drains a pipe while the
 * child runs. The last test checks TPJPipe on its own: reads that do not block, copies to and from
 * streams, and a write after the write end is closed.
 */
#include "process/PJConsoleApp.h"

#include "platform/ChildSpawn.h"

#include "process/CommandLineSplit.h"
#include "process/PJPipe.h"
#include "support/TestFolders.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

// Puts the CHILD_HELPER program in front of the given arguments and joins them with
// joinCommandLine into the single string Execute expects.
QString helper(const QStringList &arguments)
{
    return joinCommandLine(QStringList{QStringLiteral(CHILD_HELPER)} + arguments);
}

// Counts how often each callback fired, so a test can read the totals after Execute returns.
struct Counts {
    int start = 0;
    int work = 0;
    int complete = 0;
};

// The lambdas capture counts by reference, so counts must stay alive for as long as the app can
// still call them.
void count(TPJConsoleApp &app, Counts &counts)
{
    app.OnStart = [&counts](TPJCustomConsoleApp *) { ++counts.start; };
    app.OnWork = [&counts](TPJCustomConsoleApp *) { ++counts.work; };
    app.OnComplete = [&counts](TPJCustomConsoleApp *) { ++counts.complete; };
}

TEST(PJConsoleApp, TimeLimitKillsTheChild)
{
    TPJConsoleApp app;
    Counts counts;
    count(app, counts);
    // A 200 ms limit against a 5 s sleep: finishing well under 2000 ms shows the child was killed
    // rather than waited out.
    app.setMaxExecTime(200);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(app.Execute(u"sleep 5"_qs, QString()));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(app.ErrorCode(), kAppTimedOut);
    EXPECT_EQ(app.ErrorMessage(), u"Application timed out"_qs);
    // OnComplete still fires exactly once when the run ends by timeout, and TimeToLive reads 0
    // once the run is over.
    EXPECT_EQ(counts.complete, 1);
    EXPECT_EQ(app.TimeToLive(), 0u);
}

TEST(PJConsoleApp, TerminateFromOnWork)
{
    TPJConsoleApp app;
    // Terminate called from inside OnWork ends the run, and Execute reports kAppTerminated instead
    // of an exit code.
    app.OnWork = [](TPJCustomConsoleApp *sender) { sender->Terminate(); };
    EXPECT_FALSE(app.Execute(u"sleep 5"_qs, QString()));
    EXPECT_EQ(app.ErrorCode(), kAppTerminated);
    EXPECT_EQ(app.ErrorMessage(), u"Application terminated"_qs);
}

TEST(PJConsoleApp, MissingProgramFailsAtOnce)
{
    TPJConsoleApp app;
    Counts counts;
    count(app, counts);
    // A program that cannot be started gives the errno value and its system text. Neither OnStart
    // nor OnComplete fires, so callbacks run only for a child that actually started.
    EXPECT_FALSE(app.Execute(u"/nonexistent/tool -x"_qs, QString()));
    EXPECT_EQ(app.ErrorCode(), quint32(ENOENT));
    EXPECT_EQ(app.ErrorMessage(), u"No such file or directory"_qs);
    EXPECT_EQ(counts.start, 0);
    EXPECT_EQ(counts.complete, 0);
}

TEST(PJConsoleApp, NoLimitAndExitCode)
{
    TPJConsoleApp app;
    // With INFINITE there is no limit: TimeToLive reports INFINITE during the run rather than
    // counting down.
    app.setMaxExecTime(INFINITE);
    quint32 liveDuringRun = 0;
    app.OnWork = [&liveDuringRun](TPJCustomConsoleApp *sender) { liveDuringRun = sender->TimeToLive(); };
    // Execute returns true for a child that ended by itself even with a nonzero status; the status
    // 4 is read through ExitCode.
    EXPECT_TRUE(app.Execute(u"sh -c \"sleep 0.3; exit 4\""_qs, QString()));
    EXPECT_EQ(liveDuringRun, INFINITE);
    EXPECT_EQ(app.TimeToLive(), 0u);
    EXPECT_EQ(app.ExitCode(), 4u);
    // ElapsedTime is in milliseconds; 250 leaves slack below the child's 0.3 s sleep.
    EXPECT_GE(app.ElapsedTime(), 250u);
}

// Without process descriptors (a kernel without pidfd_open) the child's end is still seen,
// with and without a time limit.
TEST(PJConsoleApp, EndSeenWithoutProcessDescriptors)
{
    // The Restore destructor turns process descriptors back on even when a failed ASSERT leaves
    // the test early.
    disablePidFdsForTesting(true);
    struct Restore {
        ~Restore() { disablePidFdsForTesting(false); }
    } restore;
    // Both the unlimited case and a 20 s limit go through the wait that does without process
    // descriptors.
    for (const quint32 limit : {INFINITE, 20000u}) {
        SCOPED_TRACE(limit);
        TPJConsoleApp app;
        app.setMaxExecTime(limit);
        EXPECT_TRUE(app.Execute(u"sh -c \"sleep 0.2; exit 5\""_qs, QString()));
        EXPECT_EQ(app.ExitCode(), 5u);
    }
    // The time limit must still kill the child on that path.
    TPJConsoleApp limited;
    limited.setMaxExecTime(300);
    EXPECT_FALSE(limited.Execute(u"sleep 30"_qs, QString()));
    EXPECT_EQ(limited.ErrorCode(), kAppTimedOut);
}

// A standard descriptor the system cannot hand on fails the start; the child never runs with
// the caller's own output instead.
TEST(PJConsoleApp, RefusedDescriptorFailsTheStart)
{
    TestFolders world;
    const QString marker = world.root() + u"ran"_qs;
    TPJConsoleApp app;
    // A descriptor number that is not open in the test process, which the start must refuse with
    // EBADF.
    app.StdOut = 0x7FFFFFF0;
    EXPECT_FALSE(app.Execute(helper({u"record"_qs, marker, u"x"_qs}), QString()));
    EXPECT_EQ(app.ErrorCode(), quint32(EBADF));
    // No marker file means the helper's record command never ran.
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST(PJConsoleApp, ZeroRestoresDefaults)
{
    TPJConsoleApp app;
    // Zero means "use the default", which is 60000 ms for the run limit and 50 ms for the time
    // slice.
    app.setMaxExecTime(0);
    app.setTimeSlice(0);
    EXPECT_EQ(app.MaxExecTime(), 60000u);
    EXPECT_EQ(app.TimeSlice(), 50u);
}

TEST(PJConsoleApp, OutputCollectedThroughAPipe)
{
    TPJPipe pipe;
    QByteArray collected;
    QBuffer stream(&collected);
    stream.open(QIODevice::WriteOnly);
    TPJConsoleApp app;
    // The child writes to the pipe's write end, and each OnWork call copies whatever has arrived
    // into the buffer; all 10000 bytes must arrive with none lost.
    app.StdOut = pipe.WriteHandle();
    app.OnWork = [&](TPJCustomConsoleApp *) { pipe.CopyToStream(stream); };
    EXPECT_TRUE(app.Execute(helper({u"bytes"_qs, u"10000"_qs}), QString()));
    EXPECT_EQ(collected, QByteArray(10000, 'x'));
}

TEST(PJConsoleApp, WhatAChildStartedEndsWithIt)
{
    TestFolders world;
    const QString pidFile = world.root() + u"grandchild.pid"_qs;
    TPJConsoleApp app;
    // The shell starts a 300 s sleep in the background, writes its pid to the file and exits at
    // once, leaving the grandchild behind.
    ASSERT_TRUE(app.Execute(
        joinCommandLine({u"/bin/sh"_qs, u"-c"_qs, u"sleep 300 > /dev/null 2>&1 & echo $! > '"_qs + pidFile + u"'"_qs}),
        QString()));
    EXPECT_EQ(app.ExitCode(), 0u);
    const pid_t grandchild = pid_t(readFile(pidFile).trimmed().toInt());
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(waitUntil(
        [grandchild] {
            const QByteArray stat = readFile(u"/proc/%1/stat"_qs.arg(grandchild));
            // The grandchild counts as ended when kill with signal 0 fails (no such process) or
            // its /proc stat shows state Z, meaning ended but not yet reaped.
            return ::kill(grandchild, 0) != 0 || stat.contains(") Z ");
        },
        5000));
}

TEST(PJPipe, ReadsWithoutBlockingAndRefusesClosedWrites)
{
    TPJPipe pipe;
    QByteArray collected;
    QBuffer stream(&collected);
    stream.open(QIODevice::WriteOnly);
    // Copying from an empty pipe returns at once and writes nothing.
    pipe.CopyToStream(stream);
    EXPECT_TRUE(collected.isEmpty());
    quint32 got = 99;
    char buffer[8];
    // With nothing waiting, ReadData returns false and sets got to 0, overwriting the 99.
    EXPECT_FALSE(pipe.ReadData(buffer, sizeof buffer, got));
    EXPECT_EQ(got, 0u);

    pipe.WriteBytes("hello pipe");
    EXPECT_EQ(pipe.AvailableDataSize(), 10u);
    EXPECT_EQ(pipe.ReadBytes(5), QByteArray("hello"));
    EXPECT_EQ(pipe.ReadBytes(50), QByteArray(" pipe")); // fewer waiting than asked: all of them

    QByteArray source("from a stream");
    QBuffer input(&source);
    input.open(QIODevice::ReadOnly);
    pipe.CopyFromStream(input);
    EXPECT_EQ(pipe.ReadBytes(), source);

    // Once the write end is closed, WriteData throws EInOutError with this message rather than
    // writing.
    pipe.CloseWriteHandle();
    try {
        pipe.WriteData("x", 1);
        ADD_FAILURE() << "writing a closed pipe must fail";
    } catch (const EInOutError &error) {
        EXPECT_EQ(error.message(), u"Can't write pipe: handle closed"_qs);
    }
}

} // namespace
