// Whole download jobs: the fake extractor copies small real media pieces, the real ffmpeg joins
// and converts them, and the finished file is placed in a temporary download folder.
#include "download/DownloadJob.h"
#include "download/JobFiles.h"
#include "support/DownloadWorld.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

namespace {

class DownloadJobs : public ::testing::Test {
protected:
    DownloadJobRequest request(const QString &fileName, const QString &video, const QString &audio = {})
    {
        return {fileName, world.downloadFolder(), QStringLiteral("YT"), QStringLiteral("Clip"),
                QStringLiteral("TypicalVid1"), audio, video, conversion};
    }

    DownloadOutcome run(const DownloadJobRequest &jobRequest)
    {
        job.start(jobRequest, world.places());
        return waitForEnd();
    }

    DownloadOutcome waitForEnd()
    {
        EXPECT_TRUE(waitUntil([this] { return job.state() == DownloadJobState::Ended; }, 60000));
        return job.outcome();
    }

    // Everything in the download folder, hidden entries included.
    QStringList downloadFolderEntries() const
    {
        return QDir(world.downloadFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                      QDir::Name);
    }

    bool cacheIsEmpty() const
    {
        return QDir(world.folders().cacheFolder).entryList(QDir::Files | QDir::Hidden).isEmpty();
    }

    DownloadWorld world;
    ConversionSettings conversion;
    DownloadJob job;
};

TEST_F(DownloadJobs, TwoStreamMp4JobIsMergedWithBothStreams)
{
    ASSERT_EQ(run(request(QStringLiteral("Clip (1080p).mp4"), QStringLiteral("137"), QStringLiteral("140"))),
              DownloadOutcome::Done);
    EXPECT_EQ(job.finalPath(), world.downloadFolder() + QStringLiteral("Clip (1080p).mp4"));
    EXPECT_EQ(streamKinds(job.finalPath()), texts({"video", "audio"}));
    const QString cache = world.folders().cacheFolder;
    EXPECT_TRUE(job.converterCommandLine().startsWith(u'"' + world.places().converterPath + QStringLiteral("\" -i \"")
                                                      + cache + QStringLiteral("Video.mp4\" -i \"") + cache
                                                      + QStringLiteral("Audio.mp4\" -c copy \"")));
    EXPECT_EQ(downloadFolderEntries(), QStringList{QStringLiteral("Clip (1080p).mp4")});
    EXPECT_TRUE(cacheIsEmpty());
}

TEST_F(DownloadJobs, MkvJobJoinsWebmPiecesWithTheStrictOption)
{
    ASSERT_EQ(run(request(QStringLiteral("Clip (1080p).mkv"), QStringLiteral("248"), QStringLiteral("251"))),
              DownloadOutcome::Done);
    EXPECT_TRUE(job.converterCommandLine().contains(QStringLiteral("Audio.mp4\" -c copy -strict experimental \"")));
    EXPECT_EQ(streamKinds(job.finalPath()), texts({"video", "audio"}));
}

TEST_F(DownloadJobs, Mp3JobConvertsWithItsBitrate)
{
    conversion.takeFromLabel(QStringLiteral(" MP3 192k"));
    ASSERT_EQ(run(request(QStringLiteral("Clip (192k).mp3"), QStringLiteral("140"))), DownloadOutcome::Done);
    const QString cache = world.folders().cacheFolder;
    EXPECT_TRUE(job.converterCommandLine().startsWith(u'"' + world.places().converterPath + QStringLiteral("\" -i \"")
                                                      + cache
                                                      + QStringLiteral("Video.mp3\" -vn -ar 44100 -ac 2 -ab 192k "
                                                                       "-acodec libmp3lame \"")));
    EXPECT_TRUE(audioCodecAndFormat(job.finalPath()).startsWith(QStringLiteral("mp3,")));
}

TEST_F(DownloadJobs, FlacJobsFollowTheirSampleFormat)
{
    conversion.takeFromLabel(QStringLiteral(" FLAC 24b"));
    ASSERT_EQ(run(request(QStringLiteral("Clip (24b).flac"), QStringLiteral("140"))), DownloadOutcome::Done);
    EXPECT_TRUE(job.converterCommandLine().contains(QStringLiteral("Video.flac\" -vn -acodec flac \"")));
    conversion.takeFromLabel(QStringLiteral(" FLAC 16b"));
    ASSERT_EQ(run(request(QStringLiteral("Clip (16b).flac"), QStringLiteral("140"))), DownloadOutcome::Done);
    EXPECT_TRUE(job.converterCommandLine().contains(QStringLiteral("Video.flac\" -vn -sample_fmt s16 -acodec flac \"")));
    EXPECT_TRUE(audioCodecAndFormat(job.finalPath()).startsWith(QStringLiteral("flac,s16")))
        << qPrintable(audioCodecAndFormat(job.finalPath()));
}

TEST_F(DownloadJobs, MuxedSingleStreamIsPlacedWithoutTheConverter)
{
    world.setEmptyConverter(); // would spoil the file if it ran
    ASSERT_EQ(run(request(QStringLiteral("Clip (360p).mp4"), QStringLiteral("18"))), DownloadOutcome::Done);
    EXPECT_TRUE(job.converterCommandLine().isEmpty());
    EXPECT_EQ(readFile(job.finalPath()), readFile(DownloadWorld::mediaFolder() + QStringLiteral("18.mp4")));
    EXPECT_EQ(downloadFolderEntries(), QStringList{QStringLiteral("Clip (360p).mp4")});
}

TEST_F(DownloadJobs, SecondFileOfTheSameNameGetsANumber)
{
    ASSERT_EQ(run(request(QStringLiteral("Clip (360p).mp4"), QStringLiteral("18"))), DownloadOutcome::Done);
    ASSERT_EQ(run(request(QStringLiteral("Clip (360p).mp4"), QStringLiteral("18"))), DownloadOutcome::Done);
    EXPECT_EQ(job.finalPath(), world.downloadFolder() + QStringLiteral("Clip (360p) (1).mp4"));
    EXPECT_EQ(downloadFolderEntries(), texts({"Clip (360p) (1).mp4", "Clip (360p).mp4"}));
}

TEST_F(DownloadJobs, ErrorLineAtTheEndFailsEvenWithPiecesWritten)
{
    world.setExtractor({QStringLiteral("error")});
    EXPECT_EQ(run(request(QStringLiteral("Clip (360p).mp4"), QStringLiteral("18"))), DownloadOutcome::Error);
    EXPECT_TRUE(downloadFolderEntries().isEmpty());
    EXPECT_TRUE(cacheIsEmpty());
}

TEST_F(DownloadJobs, RunWithoutPiecesFails)
{
    world.setExtractor({QStringLiteral("nofile")});
    EXPECT_EQ(run(request(QStringLiteral("Clip (1080p).mp4"), QStringLiteral("137"), QStringLiteral("140"))),
              DownloadOutcome::Error);
    EXPECT_TRUE(job.converterCommandLine().isEmpty());
    EXPECT_TRUE(downloadFolderEntries().isEmpty());
}

TEST_F(DownloadJobs, EmptyConverterResultFails)
{
    world.setEmptyConverter();
    EXPECT_EQ(run(request(QStringLiteral("Clip (192k).mp3"), QStringLiteral("140"))), DownloadOutcome::Error);
    EXPECT_FALSE(job.converterCommandLine().isEmpty());
    EXPECT_TRUE(downloadFolderEntries().isEmpty());
}

TEST_F(DownloadJobs, ConverterRunningOutOfSpaceLeavesNothingUnderTheFinalName)
{
    world.setConverter(2); // the converter may write files of at most two blocks
    EXPECT_EQ(run(request(QStringLiteral("Clip (1080p).mp4"), QStringLiteral("137"), QStringLiteral("140"))),
              DownloadOutcome::Error);
    EXPECT_TRUE(downloadFolderEntries().isEmpty());
    EXPECT_TRUE(cacheIsEmpty());
}

TEST_F(DownloadJobs, CancelEndsTheExtractorAndLeavesNoFile)
{
    const QString pidFile = world.root() + QStringLiteral("extractor.pid");
    world.setExtractor({{}, 200, 50, pidFile});
    job.start(request(QStringLiteral("Clip (1080p).mp4"), QStringLiteral("137"), QStringLiteral("140")), world.places());
    ASSERT_TRUE(waitUntil([this] { return job.progress().barPosition() > 0; }));
    const pid_t pid = readFile(pidFile).trimmed().toInt();
    ASSERT_GT(pid, 0);
    job.cancel();
    EXPECT_EQ(job.state(), DownloadJobState::Canceling);
    EXPECT_EQ(waitForEnd(), DownloadOutcome::Canceled);
    EXPECT_TRUE(downloadFolderEntries().isEmpty());
    EXPECT_TRUE(cacheIsEmpty());
    EXPECT_TRUE(waitUntil([pid] { return ::kill(pid, 0) != 0; }));
}

TEST_F(DownloadJobs, RetryAfterErrorAndAfterCancelSucceeds)
{
    world.setExtractor({QStringLiteral("error")});
    ASSERT_EQ(run(request(QStringLiteral("Clip (360p).mp4"), QStringLiteral("18"))), DownloadOutcome::Error);
    world.setExtractor({});
    job.restart();
    EXPECT_EQ(waitForEnd(), DownloadOutcome::Done);

    world.setExtractor({{}, 200, 50});
    job.start(request(QStringLiteral("Clip (360p).mp4"), QStringLiteral("18")), world.places());
    job.cancel();
    EXPECT_EQ(waitForEnd(), DownloadOutcome::Canceled);
    world.setExtractor({});
    job.restart();
    EXPECT_EQ(waitForEnd(), DownloadOutcome::Done);
    EXPECT_EQ(job.finalPath(), world.downloadFolder() + QStringLiteral("Clip (360p) (1).mp4"));
}

TEST_F(DownloadJobs, RetargetWhileRunningPlacesTheFileInTheNewFolder)
{
    world.setExtractor({{}, 20, 20});
    job.start(request(QStringLiteral("Clip (360p).mp4"), QStringLiteral("18")), world.places());
    const QString other = world.root() + QStringLiteral("Elsewhere/");
    QDir().mkpath(other);
    writeFile(other + QStringLiteral("Clip (360p).mp4"), "already there");
    job.retarget(other);
    EXPECT_EQ(job.finalPath(), other + QStringLiteral("Clip (360p) (1).mp4"));
    EXPECT_EQ(waitForEnd(), DownloadOutcome::Done);
    EXPECT_EQ(job.finalPath(), other + QStringLiteral("Clip (360p) (1).mp4"));
    EXPECT_EQ(readFile(other + QStringLiteral("Clip (360p).mp4")), "already there");
}

TEST_F(DownloadJobs, FileAppearingUnderTheFinalNameIsNotReplaced)
{
    world.setExtractor({{}, 20, 20});
    job.start(request(QStringLiteral("Clip (1080p).mp4"), QStringLiteral("137"), QStringLiteral("140")), world.places());
    EXPECT_EQ(job.finalPath(), world.downloadFolder() + QStringLiteral("Clip (1080p).mp4"));
    writeFile(world.downloadFolder() + QStringLiteral("Clip (1080p).mp4"), "the user's file");
    EXPECT_EQ(waitForEnd(), DownloadOutcome::Done);
    EXPECT_EQ(job.finalPath(), world.downloadFolder() + QStringLiteral("Clip (1080p) (1).mp4"));
    EXPECT_EQ(readFile(world.downloadFolder() + QStringLiteral("Clip (1080p).mp4")), "the user's file");
    EXPECT_EQ(streamKinds(job.finalPath()), texts({"video", "audio"}));
}

TEST_F(DownloadJobs, AssemblyKindFollowsTheJobsShape)
{
    EXPECT_EQ(DownloadJob::assemblyKind(QStringLiteral(".mp4"), true), AssemblyKind::Merge);
    EXPECT_EQ(DownloadJob::assemblyKind(QStringLiteral(".3gp"), false), AssemblyKind::Copy);
    EXPECT_EQ(DownloadJob::assemblyKind(QStringLiteral(".m4a"), false), AssemblyKind::RewrapAudio);
    EXPECT_EQ(DownloadJob::assemblyKind(QStringLiteral(".ogg"), false), AssemblyKind::ConvertAudio);
}

} // namespace
