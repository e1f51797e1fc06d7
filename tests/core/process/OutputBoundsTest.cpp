#include "formats/FormatProbe.h"
#include "process/CommandLineSplit.h"
#include "process/ConsoleCapture.h"
#include "process/ConsoleRuns.h"
#include "process/DosCommand.h"
#include "process/LineCutter.h"
#include "support/TestFolders.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QString helper(const QStringList &arguments)
{
    return joinCommandLine(QStringList{QStringLiteral(CHILD_HELPER)} + arguments);
}

struct CutLine {
    QString text;
    TOutputType type;
};

QList<CutLine> cutInPieces(const QString &text, qsizetype pieceSize)
{
    QList<CutLine> reported;
    LineCutter cutter;
    cutter.onLine = [&reported](const QString &line, TOutputType type) { reported.append({line, type}); };
    for (qsizetype at = 0; at < text.size(); at += pieceSize)
        cutter.cut(text.mid(at, pieceSize));
    cutter.finish();
    return reported;
}

TEST(OutputBounds, LineWithoutEndIsCutIntoPiecesOfAtMost64KiB)
{
    const QString text = QString(kMaxLineLength * 2 + 10, u'x') + u"\nnext\n"_qs;
    const QList<CutLine> reported = cutInPieces(text, 1024);
    QStringList complete;
    for (const CutLine &line : reported) {
        EXPECT_LE(line.text.size(), kMaxLineLength);
        if (line.type == otEntireLine)
            complete << line.text;
    }
    EXPECT_EQ(complete, (QStringList{QString(kMaxLineLength, u'x'), QString(kMaxLineLength, u'x'), QString(10, u'x'),
                                     u"next"_qs}));
}

TEST(OutputBounds, CutLeavesShortLinesAlone)
{
    const QString text = QString(kMaxLineLength - 1, u'y') + u"\r\n"_qs;
    const QList<CutLine> reported = cutInPieces(text, text.size());
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first().text.size(), kMaxLineLength - 1);
    EXPECT_EQ(reported.first().type, otEntireLine);
}

// Runs a child to its end through the runner and returns the runner's Lines.
QStringList linesOfRun(TDosCommand &command, const QStringList &arguments)
{
    bool ended = false;
    command.OnTerminated = [&ended](TDosCommand *) { ended = true; };
    command.CommandLine = helper(arguments);
    command.Execute();
    EXPECT_TRUE(waitUntil([&ended] { return ended; }, 120000));
    EXPECT_EQ(command.EndStatus(), esProcess);
    return command.Lines();
}

TEST(OutputBounds, RunKeepsOnlyItsLast100000Lines)
{
    TDosCommand command;
    qsizetype reported = 0;
    command.OnNewLine = [&reported](TDosCommand *, const QString &, TOutputType type) { reported += type == otEntireLine; };
    const QStringList lines = linesOfRun(command, {u"lines"_qs, u"150000"_qs});
    EXPECT_EQ(reported, 150000); // every line still reaches the owner
    ASSERT_EQ(lines.size(), kMaxKeptLines);
    EXPECT_EQ(lines.first(), u"line 50000"_qs);
    EXPECT_EQ(lines.last(), u"line 149999"_qs);
}

TEST(OutputBounds, RunKeepsOnlyTheLastCharactersOfLongLines)
{
    TDosCommand command;
    const qint64 printed = kMaxKeptCharacters + 5 * kMaxLineLength + 100;
    const QStringList lines = linesOfRun(command, {u"stream"_qs, QString::number(printed)});
    qsizetype kept = 0;
    for (const QString &line : lines) {
        EXPECT_LE(line.size(), kMaxLineLength);
        kept += line.size();
    }
    EXPECT_LE(kept, kMaxKeptCharacters);
    EXPECT_GT(kept, kMaxKeptCharacters - kMaxLineLength);
    EXPECT_EQ(lines.last(), QString(100, u'x')); // the newest text is what stays
}

// While the owner handles nothing, the runner stops reading: the child finds its output pipe full
// instead of the runner's memory growing with everything the child prints.
TEST(OutputBounds, ReaderWaitsWhileTheOwnerIsBehind)
{
    TestFolders world;
    const QString report = world.root() + u"taken.txt"_qs;
    const qint64 offered = 64 * 1024 * 1024;
    TDosCommand command;
    bool ended = false;
    command.OnTerminated = [&ended](TDosCommand *) { ended = true; };
    command.CommandLine = helper({u"until-held"_qs, report, QString::number(offered)});
    command.Execute();

    // No event of the owner's thread is handled while waiting here.
    QDeadlineTimer deadline(60000);
    while (!QFile::exists(report) && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(waitUntil([&ended] { return ended; }, 60000));
    const qint64 taken = readFile(report).trimmed().toLongLong();
    EXPECT_GT(taken, 0);
    EXPECT_LT(taken, 4 * 1024 * 1024) << "the runner kept reading while its owner was behind";
}

// The probe keeps kProbeOutputLimit bytes this way; a smaller limit shows the same cut sooner,
// since the captured output is drained one pipe's worth per time slice.
constexpr qint64 kSmallCaptureLimit = 512 * 1024;

TEST(OutputBounds, ConsoleRunKeepsCompleteLinesWithinItsLimit)
{
    // 10 million short lines: the child is ended once the limit is reached.
    const QStringList lines = EjecutarConsola(helper({u"lines"_qs, u"10000000"_qs}), kSmallCaptureLimit);
    ASSERT_FALSE(lines.isEmpty());
    qint64 bytes = 0;
    for (const QString &line : lines)
        bytes += line.size() + 1;
    EXPECT_LE(bytes, kSmallCaptureLimit);
    EXPECT_GT(bytes, kSmallCaptureLimit - 64);
    EXPECT_EQ(lines.first(), u"line 0"_qs);
    EXPECT_EQ(lines.last(), QStringLiteral("line %1").arg(lines.size() - 1)); // whole lines only
}

TEST(OutputBounds, ConsoleRunKeepsAtMost100000Lines)
{
    const QStringList lines = EjecutarConsola(helper({u"lines"_qs, u"150000"_qs}), kProbeOutputLimit);
    ASSERT_EQ(lines.size(), kMaxCapturedLines);
    EXPECT_EQ(lines.last(), QStringLiteral("line %1").arg(kMaxCapturedLines - 1));
}

TEST(OutputBounds, ConsoleRunEndsAChildThatPrintsWithoutEnd)
{
    // 1 GiB without a line end: the child is ended at the limit, and no partial line is kept.
    EXPECT_TRUE(EjecutarConsola(helper({u"stream"_qs, u"1073741824"_qs}), kSmallCaptureLimit).isEmpty());
    EXPECT_EQ(kProbeOutputLimit, 8 * 1024 * 1024);
}

// The analysis's probe: what it reads is cut at its limit, to complete lines, and to
// 100,000 lines.
QStringList probeLines(const QStringList &arguments, qsizetype outputLimit, bool &truncated)
{
    ConsoleCapture probe;
    probe.OutputLimit = outputLimit;
    bool ended = false;
    probe.OnFinished = [&ended](ConsoleCapture *) { ended = true; };
    EXPECT_TRUE(probe.Start(helper(arguments)));
    EXPECT_TRUE(waitUntil([&ended] { return ended; }, 60000));
    truncated = probe.Truncated();
    return probe.OutputLines();
}

TEST(OutputBounds, AnalysisProbeKeepsAtMost100000Lines)
{
    bool truncated = true;
    const QStringList lines = probeLines({u"lines"_qs, u"500000"_qs}, kProbeOutputLimit, truncated);
    EXPECT_FALSE(truncated);
    ASSERT_EQ(lines.size(), kMaxCapturedLines);
    EXPECT_EQ(lines.last(), QStringLiteral("line %1").arg(kMaxCapturedLines - 1));
}

TEST(OutputBounds, AnalysisProbeDropsTheCutLine)
{
    bool truncated = false;
    EXPECT_TRUE(probeLines({u"stream"_qs, u"4194304"_qs}, 1024 * 1024, truncated).isEmpty());
    EXPECT_TRUE(truncated);
    EXPECT_EQ(ConsoleCapture().OutputLimit, kProbeOutputLimit);
}

TEST(OutputBounds, ConsoleRunWithoutLimitKeepsEverything)
{
    const QStringList lines = EjecutarConsola(helper({u"lines"_qs, u"1000"_qs}));
    ASSERT_EQ(lines.size(), 1000);
    EXPECT_EQ(lines.last(), u"line 999"_qs);
}

} // namespace
