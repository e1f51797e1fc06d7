/*
 * Tests the asynchronous playlist analysis, which runs an extractor program and reports a single
 * PlaylistOutcome through OnFinished. The cases use FAKE_EXTRACTOR or small shell scripts written
 * into a TestFolders root, which set the extractor's arguments, output size, error text and run
 * time. analyse() starts a run, waits for the outcome, and then checks that it was reported no
 * more than once.
 */
#include "playlist/PlaylistAnalysis.h"

#include "support/TestFolders.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString script(const TestFolders &world, const QByteArray &body)
{
    const QString path = world.root() + u"extractor.sh"_qs;
    writeFile(path, "#!/bin/sh\n" + body);
    // The script gets owner read, write and execute only, which is enough for the test's own
    // process to run it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

std::optional<PlaylistOutcome> analyse(const QString &extractor, const QString &playlistId, int timeLimitMs = 120000)
{
    PlaylistAnalysis analysis(SiteAddresses::standard());
    // The default limit of 120 s is far above any run here, so only the slow case's 3000 ms limit
    // ever triggers.
    analysis.TimeLimitMs = timeLimitMs;
    std::optional<PlaylistOutcome> outcome;
    int reports = 0;
    analysis.OnFinished = [&](PlaylistAnalysis *, const PlaylistOutcome &finished) {
        outcome = finished;
        ++reports;
    };
    analysis.Start(extractor, playlistId);
    EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 60000));
    // Waiting 50 ms on a condition that never holds lets late events run, so a second OnFinished
    // call would be counted before the check.
    waitUntil([] { return false; }, 50);
    EXPECT_LE(reports, 1);
    return outcome;
}

TEST(PlaylistAnalysis, ReadsTheListThroughTheExtractor)
{
    const std::optional<PlaylistOutcome> outcome = analyse(QStringLiteral(FAKE_EXTRACTOR), u"PLvelloraFixture01"_qs);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(outcome->success) << qPrintable(outcome->extractorErrors);
    EXPECT_EQ(outcome->playlist.title, u"Road trips / 2024: \"best\" of"_qs);
    EXPECT_EQ(outcome->playlist.entries.size(), 6);
    // The link is built from the playlist id passed to Start().
    EXPECT_EQ(outcome->link, u"https://www.youtube.com/playlist?list=PLvelloraFixture01"_qs);
}

// The extractor gets exactly the list's options and link, each as one argument.
TEST(PlaylistAnalysis, CommandLineAndAListingAsLongAsALargeList)
{
    TestFolders world;
    const QString arguments = world.root() + u"arguments"_qs;
    // One line of about 20 MB, as -J prints a list of many thousand entries.
    const QString extractor = script(world, "for a; do echo \"$a\" >> '" + arguments.toUtf8() + "'; done\n"
                                            "printf '{\"title\": \"Big\", \"pad\": \"'\n"
                                            "head -c 20000000 /dev/zero | tr '\\0' 'x'\n"
                                            "printf '\", \"entries\": [{\"id\": \"ABCDEFGHIJK\"}]}'\n");
    const std::optional<PlaylistOutcome> outcome = analyse(extractor, u"PL_a-b"_qs);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_TRUE(outcome->success);
    EXPECT_EQ(outcome->playlist.entries.size(), 1);
    EXPECT_EQ(QString::fromUtf8(readFile(arguments)).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{u"--flat-playlist"_qs, u"-J"_qs, u"--no-warnings"_qs,
                           u"https://www.youtube.com/playlist?list=PL_a-b"_qs}));
}

TEST(PlaylistAnalysis, FailuresCarryTheExtractorsWords)
{
    const std::optional<PlaylistOutcome> unknown = analyse(QStringLiteral(FAKE_EXTRACTOR), u"PLnoSuchList"_qs);
    ASSERT_TRUE(unknown.has_value());
    EXPECT_FALSE(unknown->success);
    EXPECT_TRUE(unknown->extractorErrors.contains(u"The playlist does not exist"_qs)) << qPrintable(unknown->extractorErrors);

    TestFolders world;
    const std::optional<PlaylistOutcome> tooLong =
        analyse(script(world, "head -c 40000000 /dev/zero | tr '\\0' 'x'\n"), u"PLbig"_qs);
    ASSERT_TRUE(tooLong.has_value());
    EXPECT_FALSE(tooLong->success);

    const std::optional<PlaylistOutcome> slow =
        analyse(script(world, "echo 'starting' >&2\nexec sleep 60\n"), u"PLslow"_qs, 3000);
    ASSERT_TRUE(slow.has_value());
    EXPECT_FALSE(slow->success);
    EXPECT_TRUE(slow->timedOut);
    EXPECT_TRUE(slow->extractorErrors.contains(u"starting"_qs));

    // Even a program that does not exist is reported through OnFinished, as a failure.
    const std::optional<PlaylistOutcome> missing = analyse(world.root() + u"no-such-extractor"_qs, u"PLx1"_qs);
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->success);
}

TEST(PlaylistAnalysis, StopReportsNothing)
{
    TestFolders world;
    PlaylistAnalysis analysis(SiteAddresses::standard());
    bool reported = false;
    analysis.OnFinished = [&](PlaylistAnalysis *, const PlaylistOutcome &) { reported = true; };
    // Stop() must end the run at once and suppress OnFinished; the 300 ms wait shows that no late
    // report arrives.
    analysis.Start(script(world, "exec sleep 60\n"), u"PLslow"_qs);
    EXPECT_TRUE(analysis.IsRunning());
    analysis.Stop();
    EXPECT_FALSE(analysis.IsRunning());
    EXPECT_FALSE(waitUntil([&] { return reported; }, 300));
}

} // namespace
