// The extractor's progress lines as the download window reads them, in one table that runs
// in-process and through "vellora-tool progress".
#include "download/ProgressLineTracker.h"
#include "download/ProgressReport.h"

#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One input, run both through the in-process report and through the tool; twoStream marks a job
// with a video part and an audio part.
struct ProgressCase {
    const char *name;
    bool twoStream;
    QByteArray input;
    // Report rows as tab-separated fields: bar position, percent text, size text, part marker and
    // a 0 or 1 completing flag, then an end row with ok or error.
    std::vector<const char *> expected;
};

QStringList expectedRows(const ProgressCase &row)
{
    QStringList rows;
    for (const char *text : row.expected)
        rows << QString::fromUtf8(text);
    return rows;
}

// A function-local static, so ValuesIn gets a list that lives as long as the tests do.
const QList<ProgressCase> &progressCases()
{
    // 45.3% gives bar 45 and keeps the text 45.3. In a two-stream job, a final line with "in"
    // switches to (2/2) and sets the bar back to 0 while the text shows 100; a running 100.0% line
    // does not switch. N/A% keeps bar 20 and empties the texts. 103.4% holds the bar at 100, and a
    // percent too large for an int shows nothing. The end row says error only when the last line
    // starts with the upper-case ERROR: prefix.
    static const QList<ProgressCase> cases = {
        {"RunningLineShowsPercentAndSize", false,
         "[download]  45.3% of   10.00MiB at    1.00MiB/s ETA 00:10\n",
         {"45\t45.3\t10.00 MB\t\t0", "end\tok"}},
        {"RunningHundredPointZeroShowsHundredWithoutPartChange", true,
         "[download] 100.0% of 10.00MiB at 2.00MiB/s ETA 00:00\n",
         {"100\t100\t10.00 MB\t(1/2)\t0", "end\tok"}},
        {"FinalLineOfVideoPartSwitchesToAudio", true,
         "[download]  50.0% of 10.00MiB at 2.00MiB/s ETA 00:02\n"
         "[download] 100% of 10.00MiB in 00:00:05 at 2.00MiB/s\n"
         "[download]  10.0% of 3.00MiB at 1.00MiB/s ETA 00:03\n",
         {"50\t50.0\t10.00 MB\t(1/2)\t0", "0\t100\t10.00 MB\t(2/2)\t0", "10\t10.0\t3.00 MB\t(2/2)\t0", "end\tok"}},
        {"FinalLineOfAudioPartShowsCompletingUntilNextShownLine", true,
         "[download] 100% of 1.00MiB in 00:01 at 1.00MiB/s\n"
         "[download] 100% of 2.00MiB in 00:01 at 1.00MiB/s\n"
         "[Merger] Merging formats\n"
         "[download] 100% of 2.00MiB in 00:01 at 1.00MiB/s\n"
         "[download]  5.0% of 2.00MiB at 1.00MiB/s ETA 00:01\n",
         {"0\t100\t1.00 MB\t(2/2)\t0", "100\t100\t2.00 MB\t(2/2)\t1", "100\t\t\t(2/2)\t1", "100\t100\t2.00 MB\t(2/2)\t1",
          "5\t5.0\t2.00 MB\t(2/2)\t0", "end\tok"}},
        {"SingleStreamFinalLineChangesNoPart", false, "[download] 100% of 10.00MiB in 00:00:05 at 2.00MiB/s\n",
         {"100\t100\t10.00 MB\t\t0", "end\tok"}},
        {"DestinationLineIsOnlyRemembered", false, "[download] Destination: media-019.f137.mp4\n",
         {"0\t\t\t\t0", "end\tok"}},
        {"ApproximateSizeKeepsItsTilde", false, "[download]  13.5% of ~ 1.50GiB at  459.81KiB/s ETA 03:33\n",
         {"13\t13.5\t~ 1.50 GB\t\t0", "end\tok"}},
        {"InIsPreferredOverAt", false, "[download] 100% of  441.60MiB in 00:04:40 at 1.57MiB/s\n",
         {"100\t100\t441.60 MB\t\t0", "end\tok"}},
        {"OfWithoutInOrAtGivesEmptySize", false, "[download] 100% of 35.73MiB\n", {"100\t100\t\t\t0", "end\tok"}},
        {"PlaceholderPercentShowsNothing", false,
         "[download]  20.0% of 1.00MiB at 1.00MiB/s ETA 00:01\n[download] N/A% of 1.00MiB at Unknown speed\n",
         {"20\t20.0\t1.00 MB\t\t0", "20\t\t\t\t0", "end\tok"}},
        {"LineStartingWithBlankShowsNothing", false, " [download] 45.0% of 1.00MiB at 1.00MiB/s\n",
         {"0\t\t\t\t0", "end\tok"}},
        {"PercentAboveHundredKeepsBarAtHundred", false, "[download] 103.4% of 1.00MiB at 1.00MiB/s\n",
         {"100\t103.4\t1.00 MB\t\t0", "end\tok"}},
        {"PercentTooLargeForAnIntegerShowsNothing", false, "[download] 99999999999% of 1.00MiB at 1.00MiB/s\n",
         {"0\t\t\t\t0", "end\tok"}},
        {"ErrorAsLastLineFails", false, "[download]  50.0% of 1.00MiB at 1.00MiB/s\nERROR: unable to download\n",
         {"50\t50.0\t1.00 MB\t\t0", "50\t\t\t\t0", "end\terror"}},
        {"LastLineMentioningAnErrorIsNoErrorLine", false, "something went wrong: error 5\n", {"0\t\t\t\t0", "end\tok"}},
        {"LastLineWithErrorInAPathIsNoErrorLine", false,
         "[FixupM4a] Correcting container of \"/home/u/ERRORS/media-019.f140.m4a\"\n", {"0\t\t\t\t0", "end\tok"}},
        {"LowerCaseErrorPrefixIsNoErrorLine", false, "error: x\n", {"0\t\t\t\t0", "end\tok"}},
        {"ErrorBeforeTheLastLineDoesNotCount", false,
         "ERROR: first try failed\n[download] 100% of 1.00MiB in 00:01 at 1.00MiB/s\n",
         {"0\t\t\t\t0", "100\t100\t1.00 MB\t\t0", "end\tok"}},
        {"AccentedLetterDoesNotSpellError", false, "\xc3\xa9rror\n", {"0\t\t\t\t0", "end\tok"}},
        {"EmptyLineIsALineAndEndsOk", false, "ERROR: x\n\n", {"0\t\t\t\t0", "0\t\t\t\t0", "end\tok"}},
        {"CarriageReturnLineEndsAreStripped", false, "[download]  7.0% of 1.00KiB at 1.00KiB/s\r\n",
         {"7\t7.0\t1.00 KB\t\t0", "end\tok"}},
        {"NoInputEndsOk", false, "", {"end\tok"}},
    };
    return cases;
}

class ProgressLines : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressLines, ReportInProcess)
{
    // progressReport runs the whole input through the tracker and returns the rows directly.
    EXPECT_EQ(progressReport(GetParam().input, GetParam().twoStream), expectedRows(GetParam()));
}

TEST_P(ProgressLines, ReportThroughTheTool)
{
    // The same table through the built tool, whose path comes from the VELLORA_TOOL build
    // definition; it reads stdin and writes one row per line.
    QProcess tool;
    QStringList arguments{QStringLiteral("progress")};
    if (GetParam().twoStream)
        arguments << QStringLiteral("--two-stream");
    tool.start(QStringLiteral(VELLORA_TOOL), arguments);
    ASSERT_TRUE(tool.waitForStarted());
    tool.write(GetParam().input);
    // Closing the write channel gives the tool the end of its input, which the end row depends on.
    tool.closeWriteChannel();
    // The tool gets at most 30 seconds to finish.
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0);
    // Empty parts are dropped, so the newline after the end row adds no row.
    EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts), expectedRows(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressLines, ::testing::ValuesIn(progressCases()),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

// The first download progress line ends the marquee, even one with N/A%, and marqueeEnded is true
// for that feed only; a line before it leaves the marquee running.
TEST(ProgressLineTracker, AFirstProgressLineEndsTheMarqueeOnce)
{
    ProgressLineTracker tracker;
    tracker.reset(false);
    EXPECT_FALSE(tracker.feed(QStringLiteral("[youtube] Extracting URL")).marqueeEnded);
    EXPECT_TRUE(tracker.marquee());
    EXPECT_TRUE(tracker.feed(QStringLiteral("[download] N/A% of 1.00MiB at 1.00MiB/s")).marqueeEnded);
    EXPECT_FALSE(tracker.feed(QStringLiteral("[download]  3.0% of 1.00MiB at 1.00MiB/s")).marqueeEnded);
    EXPECT_FALSE(tracker.marquee());
}

TEST(ProgressLineTracker, ARestartBeginsAgainWithTheVideoPart)
{
    ProgressLineTracker tracker;
    tracker.reset(true);
    // In a two-stream job this final line ends the video part, so the tracker moves to audio.
    tracker.feed(QStringLiteral("[download] 100% of 1.00MiB in 00:01 at 1.00MiB/s"));
    EXPECT_EQ(tracker.part(), ProgressPart::Audio);
    // A second reset(true) brings back the video part, its (1/2) marker, a bar of 0 and no
    // remembered last line.
    tracker.reset(true);
    EXPECT_EQ(tracker.part(), ProgressPart::Video);
    EXPECT_EQ(tracker.partMarker(), QStringLiteral("(1/2)"));
    EXPECT_EQ(tracker.barPosition(), 0);
    EXPECT_TRUE(tracker.lastLine().isEmpty());
}

TEST(ProgressLineTracker, AllUnitNamesAreShortened)
{
    // The size text is what lies between "of" and "at", and each binary unit from KiB to YiB loses
    // its i.
    EXPECT_EQ(progressSizeText(QStringLiteral("[download] 1% of 1KiB 2MiB 3GiB 4TiB 5PiB 6EiB 7ZiB 8YiB at x")),
              QStringLiteral("1 KB 2 MB 3 GB 4 TB 5 PB 6 EB 7 ZB 8 YB"));
}

} // namespace
