/*
 * Tests TDosCommand, an asynchronous runner that reports through OnNewLine, OnTerminated and
 * OnExecuteError. Each test sets CommandLine, and sometimes CurrentDir, a time limit or
 * OutputLines, then calls Execute. It waits for OnTerminated through Recorder or a flag, and only
 * then reads EndStatus, ExitCode, Lines and TerminationSignal. The cases cover lines cut across
 * writes, time and silence limits, Stop, errors sent to a handler or to the error box, SendLine
 * input, misuse, reuse from the end handler, destruction mid-run, and cleanup of the process
 * group.
 */
#include "process/DosCommand.h"

#include "platform/ErrorBox.h"
#include "process/CommandLineSplit.h"
#include "support/TestFolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

namespace {

QString helper(const QStringList &arguments)
{
    // CHILD_HELPER comes first, followed by the arguments that tell it what to do.
    return joinCommandLine(QStringList{QStringLiteral(CHILD_HELPER)} + arguments);
}

bool processAlive(qint64 pid)
{
    // kill with signal 0 fails when no process has this pid.
    if (::kill(pid_t(pid), 0) != 0)
        return false;
    // A zombie counts as gone: it has ended and only waits to be collected by its parent.
    const QByteArray status = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // The state letter follows ") " in /proc/<pid>/stat. If the file cannot be read, close is -1
    // and the process counts as alive, since kill has already succeeded.
    const qsizetype close = status.lastIndexOf(')');
    return close < 0 || status.mid(close + 2, 1) != "Z";
}

// Records what a run reports, in order.
struct Recorder {
    // Recorder sets all three handlers. A test that assigns OnNewLine afterwards loses the line
    // events but still records END.
    explicit Recorder(TDosCommand &command)
    {
        // "E:" marks a complete line and "B:" the beginning of a line still open.
        command.OnNewLine = [this](TDosCommand *, const QString &line, TOutputType type) {
            events << (type == otEntireLine ? u"E:"_qs : u"B:"_qs) + line;
        };
        command.OnTerminated = [this](TDosCommand *sender) {
            // END carries EndStatus as an int, which is why tests compare against int(esProcess)
            // and similar values.
            events << QStringLiteral("END:%1").arg(int(sender->EndStatus()));
            ++terminated;
        };
        // The class name goes into events and the full message is kept apart, so one test can
        // check the order of events and another the exact message text.
        command.OnExecuteError = [this](TDosCommand *, const EDosCommand &error, bool &handled) {
            events << u"ERROR:"_qs + error.className();
            errorMessage = error.message();
            handled = true;
        };
    }
    // Waits on the terminated count rather than on events, so it still works after a test has
    // replaced OnNewLine.
    bool waitForEnd(int timeoutMs = 20000) { return waitUntil([this] { return terminated > 0; }, timeoutMs); }

    QStringList events;
    QString errorMessage;
    // Counting the OnTerminated calls lets tests check that the end is reported exactly once.
    int terminated = 0;
};

TEST(DosCommand, LinesArriveInOrderAcrossPieces)
{
    const struct {
        const char *name;
        QStringList script;
        QStringList events;
        QStringList lines;
    } cases[] = {
        {"crlf", {u"emit"_qs, u"a\\r\\nb\\n"_qs}, {u"E:a"_qs, u"E:b"_qs}, {u"a"_qs, u"b"_qs}},
        {"no final line end", {u"emit"_qs, u"x\\nlast"_qs}, {u"E:x"_qs, u"B:last"_qs, u"E:last"_qs}, {u"x"_qs, u"last"_qs}},
        {"nul dropped", {u"emit"_qs, u"a\\0b\\n"_qs}, {u"E:ab"_qs}, {u"ab"_qs}},
        {"standard error joins", {u"err"_qs, u"oops\n"_qs}, {u"E:oops"_qs}, {u"oops"_qs}},
    };
    for (const auto &c : cases) {
        // SCOPED_TRACE adds the case name to every failure raised in this loop iteration.
        SCOPED_TRACE(c.name);
        TDosCommand command;
        Recorder recorder(command);
        QStringList shown;
        // OutputLines points at a list the runner also fills, and it must end up equal to Lines.
        command.OutputLines = &shown;
        command.CommandLine = helper(QStringList{u"script"_qs} + c.script);
        command.Execute();
        ASSERT_TRUE(recorder.waitForEnd());
        // A line still open at exit is reported first as B: and then as E:. In the "no final line
        // end" case, "last" therefore appears twice before END.
        EXPECT_EQ(recorder.events, c.events + QStringList{QStringLiteral("END:%1").arg(int(esProcess))});
        EXPECT_EQ(command.Lines(), c.lines);
        EXPECT_EQ(shown, c.lines);
        EXPECT_FALSE(command.IsRunning());
        EXPECT_EQ(command.EndStatus(), esProcess);
    }
}

// The child writes the second piece only when told to, after the first has arrived on its own.
TEST(DosCommand, LinesJoinAcrossSeparateWrites)
{
    const struct {
        const char *name;
        QString first;
        QString firstEvent;
        QString second;
        QStringList events;
        QStringList lines;
    } cases[] = {
        {"partial then completed", u"abc"_qs, u"B:abc"_qs, u"def\\n"_qs, {u"B:abc"_qs, u"E:abcdef"_qs}, {u"abcdef"_qs}},
        {"cr ends a piece, lf starts the next", u"a\\r"_qs, u"E:a"_qs, u"\\nb\\n"_qs, {u"E:a"_qs, u"E:b"_qs},
         {u"a"_qs, u"b"_qs}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TDosCommand command;
        Recorder recorder(command);
        // waitline - makes the helper block on standard input, so the second piece can only be
        // written after SendLine.
        command.CommandLine = helper({u"script"_qs, u"emit"_qs, c.first, u"waitline"_qs, u"-"_qs, u"emit"_qs, c.second});
        command.Execute();
        // Waiting for firstEvent proves the first piece was reported on its own, before the second
        // piece exists.
        ASSERT_TRUE(waitUntil([&] { return recorder.events.contains(c.firstEvent); }));
        // In the CR case, a\r is already reported as E:a, so the \n that opens the next piece must
        // not produce an extra empty line.
        command.SendLine(u"go"_qs, true);
        ASSERT_TRUE(recorder.waitForEnd());
        EXPECT_EQ(recorder.events, c.events + QStringList{QStringLiteral("END:%1").arg(int(esProcess))});
        EXPECT_EQ(command.Lines(), c.lines);
    }
}

// The one-second timer is looked at in every round, however much output waits, so a child
// that writes as fast as the pipe takes is still ended when its time is up: at the third tick.
TEST(DosCommand, TimeLimitHoldsUnderContinuousOutput)
{
    TDosCommand command;
    Recorder recorder(command);
    // OnNewLine is replaced with a no-op so the flood's output costs almost nothing to handle.
    // Recorder's OnTerminated stays in place.
    command.OnNewLine = [](TDosCommand *, const QString &, TOutputType) {};
    // With a two-second limit the child is ended at the third one-second tick, so the elapsed time
    // must fall between 2900 and 3900 ms.
    command.MaxTimeAfterBeginning = 2;
    command.CommandLine = helper({u"flood"_qs});
    QElapsedTimer clock;
    clock.start();
    command.Execute();
    // processId stays 0 until the child has started.
    ASSERT_TRUE(waitUntil([&] { return command.ProcessInformation().processId != 0; }));
    const qint64 pid = command.ProcessInformation().processId;
    ASSERT_TRUE(waitUntil([&] { return !processAlive(pid); }, 15000)) << "the time limit never ended the child";
    const qint64 elapsed = clock.elapsed();
    // What the child wrote before its end need not be cut to the last line for this test.
    command.Stop();
    ASSERT_TRUE(recorder.waitForEnd(15000));
    // Stop came after the limit had already ended the child, and the status must still be esTime.
    EXPECT_EQ(command.EndStatus(), esTime);
    EXPECT_GE(elapsed, 2900);
    EXPECT_LT(elapsed, 3900) << "a limit of two seconds ends the child at the third tick";
}

TEST(DosCommand, ExitCodeAndWorkingFolder)
{
    TestFolders world;
    TDosCommand command;
    Recorder recorder(command);
    // The runner splits this line itself, with the quotes keeping the sh script together. pwd
    // prints the working folder.
    command.CommandLine = u"sh -c \"pwd; exit 7\""_qs;
    command.CurrentDir = world.root();
    command.Execute();
    ASSERT_TRUE(recorder.waitForEnd());
    // ExitCode is unsigned, hence 7u.
    EXPECT_EQ(command.ExitCode(), 7u);
    ASSERT_EQ(command.Lines().size(), 1);
    // Both sides are canonicalised because the test folder's path may pass through symbolic links.
    EXPECT_EQ(QFileInfo(command.Lines().first()).canonicalFilePath(), QFileInfo(world.root()).canonicalFilePath());
}

// The extractor's last line decides a download, so it must never be lost.
TEST(DosCommand, LastLineBeforeExitIsNeverLost)
{
    TDosCommand command;
    Recorder recorder(command);
    // The same object runs 150 times, so a rare race that drops the last line at exit has a chance
    // to show.
    for (int round = 0; round < 150; ++round) {
        // terminated is reset because waitForEnd only checks for a count above zero.
        recorder.terminated = 0;
        // "ERROR: last" has no line end, so it is only completed when the child exits.
        command.CommandLine = helper({u"script"_qs, u"emit"_qs, QStringLiteral("line %1\\nERROR: last").arg(round)});
        command.Execute();
        ASSERT_TRUE(recorder.waitForEnd());
        ASSERT_EQ(command.Lines().size(), 2) << round;
        EXPECT_EQ(command.Lines().last(), u"ERROR: last"_qs);
    }
}

TEST(DosCommand, SilenceLimitEndsWithTimeAndKillsTheChild)
{
    TDosCommand command;
    Recorder recorder(command);
    // One second without output is allowed. The helper prints hello and then sleeps 30 seconds, so
    // the silence limit ends the run with esTime.
    command.MaxTimeAfterLastOutput = 1;
    command.CommandLine = helper({u"script"_qs, u"emit"_qs, u"hello\\n"_qs, u"sleep"_qs, u"30000"_qs});
    command.Execute();
    ASSERT_TRUE(recorder.waitForEnd(10000));
    EXPECT_EQ(command.EndStatus(), esTime);
    EXPECT_EQ(recorder.terminated, 1);
    EXPECT_EQ(recorder.events.first(), u"E:hello"_qs);
    // processId can still be read after the end, and the child must actually be gone, not just
    // left behind.
    EXPECT_FALSE(processAlive(command.ProcessInformation().processId));
}

TEST(DosCommand, StopKillsTheWholeGroupOnce)
{
    TDosCommand command;
    Recorder recorder(command);
    command.CommandLine = helper({u"family"_qs});
    command.Execute();
    ASSERT_TRUE(waitUntil([&] { return !recorder.events.isEmpty(); }));
    // mid(2) strips the "E:" or "B:" prefix, leaving three space-separated pids. The second and
    // third are checked after Stop.
    const QStringList pids = recorder.events.first().mid(2).split(u' ');
    ASSERT_EQ(pids.size(), 3);
    command.Stop();
    // The second Stop must change nothing: terminated stays 1, even after 300 more ms of events.
    command.Stop();
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(command.EndStatus(), esStop);
    EXPECT_TRUE(waitUntil([&] { return !processAlive(pids[1].toLongLong()) && !processAlive(pids[2].toLongLong()); }));
    EXPECT_EQ(recorder.terminated, 1);
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(recorder.terminated, 1);
}

TEST(DosCommand, MissingProgramReportsTheErrorThenTerminated)
{
    TDosCommand command;
    Recorder recorder(command);
    // The quoted program text appears verbatim in the expected message, followed by the system's
    // reason in parentheses.
    command.CommandLine = u"\"/nonexistent/program\" --flag"_qs;
    command.Execute();
    ASSERT_TRUE(recorder.waitForEnd());
    // A failed start still fires OnTerminated, after OnExecuteError, with esError.
    EXPECT_EQ(recorder.events, (QStringList{u"ERROR:ECreateProcessError"_qs, QStringLiteral("END:%1").arg(int(esError))}));
    EXPECT_EQ(recorder.errorMessage,
              u"Error creating Process: \"/nonexistent/program\" --flag - (No such file or directory)"_qs);
}

TEST(DosCommand, UnhandledErrorGoesToTheErrorBox)
{
    QStringList boxes;
    // The presenter receives a title and a text, and only the text is kept. It is reset to empty
    // afterwards so later tests show no box.
    setErrorBoxPresenter([&boxes](const QString &, const QString &text) { boxes << text; });
    TDosCommand command;
    bool ended = false;
    command.OnTerminated = [&ended](TDosCommand *) { ended = true; };
    command.CommandLine = u"/nonexistent/program"_qs;
    command.Execute();
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    setErrorBoxPresenter({});
    ASSERT_EQ(boxes.size(), 1);
    // With no OnExecuteError set, the box text is the class name, CR LF, and then the message.
    EXPECT_TRUE(boxes.first().startsWith(u"ECreateProcessError\r\nError creating Process: "_qs));
}

TEST(DosCommand, SendLineWithAndWithoutLineEnd)
{
    TDosCommand command;
    Recorder recorder(command);
    command.CommandLine = helper({u"echo-stdin"_qs});
    command.Execute();
    // Without a line end, "ab", "" and "cd" join into one input line. The expected lines show the
    // helper echoes each line with "got:", prints nothing for "quit", and then ends.
    command.SendLine(u"ab"_qs, false);
    command.SendLine(QString(), false);
    command.SendLine(u"cd"_qs, true);
    command.SendLine(u"second"_qs, true);
    command.SendLine(u"quit"_qs, true);
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(command.Lines(), (QStringList{u"got:abcd"_qs, u"got:second"_qs}));
}

TEST(DosCommand, MisuseRaises)
{
    TDosCommand command;
    // With no CommandLine set, both Execute and SendLine throw EDosCommand.
    EXPECT_THROW(command.Execute(), EDosCommand);
    EXPECT_THROW(command.SendLine(u"x"_qs, true), EDosCommand);
    Recorder recorder(command);
    command.CommandLine = helper({u"script"_qs, u"sleep"_qs, u"300"_qs});
    command.Execute();
    // esStill_Active is the status while a run is under way.
    EXPECT_EQ(command.EndStatus(), esStill_Active);
    try {
        command.Execute();
        ADD_FAILURE() << "a second Execute during a run must fail";
    } catch (const EDosCommand &error) {
        EXPECT_EQ(error.message(), u"DosCommand still running"_qs);
    }
    // Changing the character-decoding handler during a run is refused as well.
    EXPECT_THROW(command.setOnCharDecoding({}), EDosCommand);
    ASSERT_TRUE(recorder.waitForEnd());
    EXPECT_EQ(command.EndStatus(), esProcess);
}

// A child sees only its three standard descriptors, and standard input is never our terminal.
TEST(DosCommand, ChildInheritsNothingElse)
{
    TDosCommand command;
    Recorder recorder(command);
    command.CommandLine = helper({u"fds"_qs});
    command.Execute();
    ASSERT_TRUE(recorder.waitForEnd());
    QStringList fds = command.Lines().filter(u"fd "_qs);
    // The lines are sorted so the check does not depend on the order in which the helper lists its
    // descriptors.
    fds.sort();
    EXPECT_EQ(fds, (QStringList{u"fd 0"_qs, u"fd 1"_qs, u"fd 2"_qs}));
}

TEST(DosCommand, ReusedForASecondRunFromTheEndHandler)
{
    TDosCommand command;
    int runs = 0;
    // Execute is called from inside OnTerminated, so the runner must already accept a new run when
    // it reports its end.
    command.OnTerminated = [&runs](TDosCommand *sender) {
        if (++runs == 1) {
            sender->CommandLine = helper({u"script"_qs, u"emit"_qs, u"second\\n"_qs});
            sender->Execute();
        }
    };
    command.CommandLine = helper({u"script"_qs, u"emit"_qs, u"first\\n"_qs});
    command.Execute();
    ASSERT_TRUE(waitUntil([&] { return runs == 2; }));
    // Only the second run's output remains, so each Execute starts with an empty Lines.
    EXPECT_EQ(command.Lines(), QStringList{u"second"_qs});
}

TEST(DosCommand, DestroyedDuringARunCleansUp)
{
    qint64 pid = 0;
    {
        TDosCommand command;
        command.OnNewLine = [](TDosCommand *, const QString &, TOutputType) {};
        command.CommandLine = helper({u"script"_qs, u"emit"_qs, u"x\\n"_qs, u"sleep"_qs, u"30000"_qs});
        command.Execute();
        ASSERT_TRUE(waitUntil([&] { return command.ProcessInformation().processId != 0; }));
        pid = command.ProcessInformation().processId;
    }
    // processEvents lets any work queued by the destruction run before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(processAlive(pid));
}

TEST(DosCommand, EndedChildWhoseGrandchildHoldsThePipe)
{
    TDosCommand command;
    Recorder recorder(command);
    command.CommandLine = helper({u"orphan"_qs, u"5"_qs});
    command.Execute();
    // The 8-second wait bounds how long the run may stay open once the child has ended while a
    // grandchild still holds the pipe.
    ASSERT_TRUE(recorder.waitForEnd(8000));
    EXPECT_EQ(command.Lines(), QStringList{u"parent done"_qs});
    EXPECT_EQ(command.EndStatus(), esProcess);
}

// The group is ended while the child still holds its id, also when the child ends by itself,
// so nothing it started outlives the run.
TEST(DosCommand, WhatAChildStartedEndsWithIt)
{
    TestFolders world;
    const QString pidFile = world.root() + u"grandchild.pid"_qs;
    // The two rounds run the grandchild once sharing the pipes and once with them sent to
    // /dev/null. The group must be ended in both cases, even when no open pipe keeps the run
    // going.
    for (const QString &redirect : {QString(), u" > /dev/null 2>&1"_qs}) {
        TDosCommand command;
        Recorder recorder(command);
        command.CommandLine = joinCommandLine(
            {u"/bin/sh"_qs, u"-c"_qs, u"sleep 300"_qs + redirect + u" & echo $! > '"_qs + pidFile + u"'; echo done"_qs});
        command.Execute();
        ASSERT_TRUE(recorder.waitForEnd());
        EXPECT_EQ(command.EndStatus(), esProcess);
        EXPECT_EQ(command.ExitCode(), 0u);
        const qint64 grandchild = readFile(pidFile).trimmed().toLongLong();
        ASSERT_GT(grandchild, 0);
        EXPECT_TRUE(waitUntil([grandchild] { return !processAlive(grandchild); }, 5000)) << qPrintable(redirect);
    }
}

// How the child ended is read from its wait status: a signal is no exit code.
TEST(DosCommand, TheSignalThatEndedTheChildIsReported)
{
    const struct {
        QString script;
        TEndStatus status;
        quint32 exitCode;
        int signal;
    } cases[] = {
        {u"exit 0"_qs, esProcess, 0, 0},
        {u"exit 137"_qs, esProcess, 137, 0},
        {u"kill -KILL $$"_qs, esProcess, 128 + SIGKILL, SIGKILL},
        {u"kill -TERM $$"_qs, esProcess, 128 + SIGTERM, SIGTERM},
    };
    for (const auto &c : cases) {
        TDosCommand command;
        Recorder recorder(command);
        command.CommandLine = joinCommandLine({u"/bin/sh"_qs, u"-c"_qs, c.script});
        command.Execute();
        ASSERT_TRUE(recorder.waitForEnd());
        EXPECT_EQ(command.EndStatus(), c.status) << qPrintable(c.script);
        EXPECT_EQ(command.ExitCode(), c.exitCode) << qPrintable(c.script);
        EXPECT_EQ(command.TerminationSignal(), c.signal) << qPrintable(c.script);
    }
}

} // namespace
