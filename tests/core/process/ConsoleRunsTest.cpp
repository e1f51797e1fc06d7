/*
 * Tests decodeConsoleOutput and the two waiting runners, EjecutarConsola and EjecutarAplicacion,
 * using children started through helper(). decodeConsoleOutput must honour byte-order marks and
 * split on CR, LF and CRLF. EjecutarConsola returns the decoded standard-output lines. Both
 * runners must keep the caller's event loop turning while they wait.
 */
#include "process/ConsoleRuns.h"

#include "process/CommandLineSplit.h"
#include "support/TestFolders.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QString helper(const QStringList &arguments)
{
    // CHILD_HELPER comes first, followed by the arguments that tell it what to do.
    return joinCommandLine(QStringList{QStringLiteral(CHILD_HELPER)} + arguments);
}

TEST(DecodeConsoleOutput, MarksAndLineEnds)
{
    EXPECT_EQ(decodeConsoleOutput(""), QStringList());
    EXPECT_EQ(decodeConsoleOutput("a\r\nb\rc\nd"), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}));
    // A trailing line end adds no empty last line, but an empty line between two LFs is kept.
    EXPECT_EQ(decodeConsoleOutput("a\n\nb\n"), (QStringList{u"a"_qs, QString(), u"b"_qs}));
    EXPECT_EQ(decodeConsoleOutput("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\n"), QStringList{u"été"_qs});
    // The length 6 is passed explicitly because the literal holds NUL bytes, which would otherwise
    // end it.
    EXPECT_EQ(decodeConsoleOutput(QByteArray("\xFF\xFE" "a\0\n\0", 6)), QStringList{u"a"_qs});
    EXPECT_EQ(decodeConsoleOutput(QByteArray("\xFE\xFF" "\0b\0\n", 6)), QStringList{u"b"_qs});
    // Without a mark the locale's encoding applies; broken bytes never stop the decoding.
    EXPECT_EQ(decodeConsoleOutput("ok\xFF\n").size(), 1);
}

TEST(EjecutarConsola, CapturesStandardOutputOnly)
{
    const QStringList lines = EjecutarConsola(
        helper({u"script"_qs, u"emit"_qs, u"137 mp4\\r\\n140 m4a\\n"_qs, u"err"_qs, u"lost\n"_qs}));
    EXPECT_EQ(lines, (QStringList{u"137 mp4"_qs, u"140 m4a"_qs}));
}

TEST(EjecutarConsola, LongOutputNeverStalls)
{
    const QStringList lines = EjecutarConsola(helper({u"lines"_qs, u"50000"_qs}));
    // 50000 lines are more than a pipe buffers, so this finishes only if output is read while the
    // child is still running.
    ASSERT_EQ(lines.size(), 50000);
    EXPECT_EQ(lines.last(), u"line 49999"_qs);
}

TEST(EjecutarConsola, NothingPrintedOrMissingProgramGivesNoLines)
{
    EXPECT_TRUE(EjecutarConsola(helper({u"script"_qs})).isEmpty());
    EXPECT_TRUE(EjecutarConsola(u"/nonexistent/extractor --list-formats"_qs).isEmpty());
}

// The owner's events keep being handled while the child runs.
TEST(EjecutarConsola, EventLoopServicedWhileWaiting)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(20);
    EjecutarConsola(helper({u"script"_qs, u"sleep"_qs, u"400"_qs}));
    // A 20 ms timer over a 400 ms child should tick about 20 times. Requiring only 5 leaves room
    // for slow machines.
    EXPECT_GE(ticks, 5);
    const int before = ticks;
    EjecutarAplicacion(helper({u"script"_qs, u"sleep"_qs, u"400"_qs}));
    EXPECT_GE(ticks - before, 5);
}

TEST(EjecutarAplicacion, WaitsForTheChild)
{
    TestFolders world;
    const QString marker = world.root() + u"done"_qs;
    // sh receives marker as $0, so the script writes x into that file. The file holds x only if
    // EjecutarAplicacion returned after the child ended.
    EjecutarAplicacion(joinCommandLine({u"sh"_qs, u"-c"_qs, u"sleep 0.2; echo x > \"$0\""_qs, marker}));
    EXPECT_EQ(readFile(marker), QByteArray("x\n"));
}

} // namespace
