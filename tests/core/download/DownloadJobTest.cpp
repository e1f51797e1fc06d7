// Whole download jobs: the fake extractor copies small real media pieces, the real ffmpeg joins
// and converts them, and the finished file is placed in a temporary download folder.
#include "download/DownloadJob.h"
#include "download/JobFiles.h"
#include "support/DownloadWorld.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <unistd.h>

namespace {

class DownloadJobs : public ::testing::Test {
protected:
    // The request takes audio before video, the reverse of this helper's parameters; conversion is
    // copied when the request is built, so takeFromLabel must run before request() is called.
    DownloadJobRequest request(const QString &fileName, const QString &video, const QString &audio = {})
    {
        return {fileName, world.downloadFolder(), QStringLiteral("YT"), QStringLiteral("Clip"),
                QStringLiteral("TypicalVid1"), audio, video, conversion};
    }

    // One job serves every run in a test, so a later run reuses it after the earlier one has
    // ended.
    DownloadOutcome run(const DownloadJobRequest &jobRequest)
    {
        job.start(jobRequest, world.places());
        return waitForEnd();
    }

    DownloadOutcome waitForEnd()
    {
        // The wait uses EXPECT rather than ASSERT, so after a 60 second timeout the outcome is
        // still read from a job that has not ended.
        EXPECT_TRUE(waitUntil([this] { return job.state() == DownloadJobState::Ended; }, 60000));
        return job.outcome();
    }

    // Everything in the download folder, hidden entries included.
    QStringList downloadFolderEntries() const
    {
        // Hidden entries are listed as well, so a staging folder or partial file left in the
        // download folder makes the comparison fail.
        return QDir(world.downloadFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                                      QDir::Name);
    }

    bool cacheIsEmpty() const
    {
        // Only files are checked, hidden ones included; subfolders of the cache are not looked at.
        return QDir(world.folders().cacheFolder).entryList(QDir::Files | QDir::Hidden).isEmpty();
    }

    // Members are destroyed in reverse order, so job goes before world and its cleanup still finds
    // the folders in place.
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
    // The converter gets the two cache pieces, Video.mp4 then Audio.mp4, and copies the streams
    // unchanged with -c copy into the quoted final path.
    EXPECT_TRUE(job.converterCommandLine().startsWith(u'"' + world.places().converterPath + QStringLiteral("\" -i \"")
                                                      + cache + QStringLiteral("Video.mp4\" -i \"") + cache
                                                      + QStringLiteral("Audio.mp4\" -c copy \"")));
    // Only the merged file remains in the download folder, and the cache pieces have been removed.
    EXPECT_EQ(downloadFolderEntries(), QStringList{QStringLiteral("Clip (1080p).mp4")});
    EXPECT_TRUE(cacheIsEmpty());
}

TEST_F(DownloadJobs, MkvJobJoinsWebmPiecesWithTheStrictOption)
{
    ASSERT_EQ(run(request(QStringLiteral("Clip (1080p).mkv"), QStringLiteral("248"), QStringLiteral("251"))),
              DownloadOutcome::Done);
    // The WebM pieces keep the Audio.mp4 cache name, and the MKV merge adds -strict experimental
    // after -c copy.
    EXPECT_TRUE(job.converterCommandLine().contains(QStringLiteral("Audio.mp4\" -c copy -strict experimental \"")));
    EXPECT_EQ(streamKinds(job.finalPath()), texts({"video", "audio"}));
}

TEST_F(DownloadJobs, Mp3JobConvertsWithItsBitrate)
{
    // The label begins with a space; it sets the MP3 bitrate used by the request built on the next
    // line.
    conversion.takeFromLabel(QStringLiteral(" MP3 192k"));
    ASSERT_EQ(run(request(QStringLiteral("Clip (192k).mp3"), QStringLiteral("140"))), DownloadOutcome::Done);
    const QString cache = world.folders().cacheFolder;
    // The single piece is named Video.mp3; -vn drops any video stream and the audio is encoded at
    // 44100 Hz, two channels, 192k.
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
    // A 24-bit label adds no -sample_fmt option, while the 16-bit label below adds s16, which the
    // written file's format then shows.
    EXPECT_TRUE(job.converterCommandLine().contains(QStringLiteral("Video.flac\" -vn -acodec flac \"")));
    conversion.takeFromLabel(QStringLiteral(" FLAC 16b"));
    ASSERT_EQ(run(request(QStringLiteral("Clip (16b).flac"), QStringLiteral("140"))), DownloadOutcome::Done);
    EXPECT_TRUE(job.converterCommandLine().contains(QStringLiteral("Video.flac\" -vn -sample_fmt s16 -acodec flac \"")));
    EXPECT_TRUE(audioCodecAndFormat(job.finalPath()).startsWith(QStringLiteral("flac,s16")))
        << qPrintable(audioCodecAndFormat(job.finalPath()));
}

TEST_F(DownloadJobs, MuxedSingleStreamIsPlacedWithoutTheConverter)
{
    // Stream 18 is already muxed, so the job places the piece as it is: the command line stays
    // empty and the bytes equal the source file.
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
    // The second file of the same name gets " (1)" before its extension, and the first file stays
    // beside it.
    EXPECT_EQ(job.finalPath(), world.downloadFolder() + QStringLiteral("Clip (360p) (1).mp4"));
    EXPECT_EQ(downloadFolderEntries(), texts({"Clip (360p) (1).mp4", "Clip (360p).mp4"}));
}

TEST_F(DownloadJobs, ErrorLineAtTheEndFailsEvenWithPiecesWritten)
{
    // The extractor ends on an error line after writing its pieces; the outcome is still an error
    // and nothing is left in either folder.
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
    // Without pieces the converter is never started, so its command line stays empty.
    EXPECT_TRUE(job.converterCommandLine().isEmpty());
    EXPECT_TRUE(downloadFolderEntries().isEmpty());
}

TEST_F(DownloadJobs, EmptyConverterResultFails)
{
    world.setEmptyConverter();
    EXPECT_EQ(run(request(QStringLiteral("Clip (192k).mp3"), QStringLiteral("140"))), DownloadOutcome::Error);
    // The converter did run, so its command line is set, but its empty result is treated as an
    // error.
    EXPECT_FALSE(job.converterCommandLine().isEmpty());
    EXPECT_TRUE(downloadFolderEntries().isEmpty());
}

TEST_F(DownloadJobs, ConverterRunningOutOfSpaceLeavesNothingUnderTheFinalName)
{
    // The converter runs out of room partway through writing, yet neither a partial file under the
    // final name nor any cache piece remains.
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
    // Waits for progress so that the extractor has written its pid file before the cancel.
    ASSERT_TRUE(waitUntil([this] { return job.progress().barPosition() > 0; }));
    const pid_t pid = readFile(pidFile).trimmed().toInt();
    ASSERT_GT(pid, 0);
    job.cancel();
    // Cancel moves the job to Canceling at once; the Canceled outcome follows only after the
    // extractor has ended.
    EXPECT_EQ(job.state(), DownloadJobState::Canceling);
    EXPECT_EQ(waitForEnd(), DownloadOutcome::Canceled);
    EXPECT_TRUE(downloadFolderEntries().isEmpty());
    EXPECT_TRUE(cacheIsEmpty());
    // kill with signal 0 only checks for the process, so it fails once the extractor is gone.
    EXPECT_TRUE(waitUntil([pid] { return ::kill(pid, 0) != 0; }));
}

TEST_F(DownloadJobs, RetryAfterErrorAndAfterCancelSucceeds)
{
    world.setExtractor({QStringLiteral("error")});
    ASSERT_EQ(run(request(QStringLiteral("Clip (360p).mp4"), QStringLiteral("18"))), DownloadOutcome::Error);
    world.setExtractor({});
    // restart runs the last request again with the extractor that works now.
    job.restart();
    EXPECT_EQ(waitForEnd(), DownloadOutcome::Done);

    world.setExtractor({{}, 200, 50});
    job.start(request(QStringLiteral("Clip (360p).mp4"), QStringLiteral("18")), world.places());
    // Cancels straight after start; the later restart finds the file from the first success and so
    // places its own under " (1)".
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
    // retarget computes the new final path at once against the new folder, avoiding the name
    // already taken there, and the file placed later goes to that path.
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
    // The name shown at start is no reservation: a file created under it afterwards makes the job
    // pick " (1)" when placing, and the user's file is kept unchanged.
    writeFile(world.downloadFolder() + QStringLiteral("Clip (1080p).mp4"), "the user's file");
    EXPECT_EQ(waitForEnd(), DownloadOutcome::Done);
    EXPECT_EQ(job.finalPath(), world.downloadFolder() + QStringLiteral("Clip (1080p) (1).mp4"));
    EXPECT_EQ(readFile(world.downloadFolder() + QStringLiteral("Clip (1080p).mp4")), "the user's file");
    EXPECT_EQ(streamKinds(job.finalPath()), texts({"video", "audio"}));
}

// A direct download whose working file lies on another file system than the download folder
// (/dev/shm is a tmpfs; the test's folders are on the disk), so that placing it means a copy.
class PlacementAcrossFileSystems : public DownloadJobs {
protected:
    PlacementAcrossFileSystems()
    {
        places = world.places();
        // The process id keeps folders of test processes running at the same time apart; the
        // destructor removes the folder again.
        places.cacheFolder = QStringLiteral("/dev/shm/vellora-cache-%1/").arg(QCoreApplication::applicationPid());
        QDir().mkpath(places.cacheFolder);
    }
    ~PlacementAcrossFileSystems() override { QDir(places.cacheFolder).removeRecursively(); }

    // Starts a direct download whose transfer leaves a working file of the given size.
    void startWithWorkingFile(qint64 size, DownloadJob &jobToStart)
    {
        // Stands in for the transfer: writes the working file, then queues transferEnded(false) so
        // the end arrives from the event loop after start() has returned.
        jobToStart.OnStartOtherTransfer = [this, size](DownloadJob *started) {
            QFile piece(places.cacheFolder + QStringLiteral("Video.mp4"));
            ASSERT_TRUE(piece.open(QIODevice::WriteOnly));
            piece.write("working file");
            ASSERT_TRUE(piece.resize(size)); // sparse: it takes no room in memory
            piece.close();
            QMetaObject::invokeMethod(started, [started] { started->transferEnded(false); }, Qt::QueuedConnection);
        };
        // The address goes in the video slot and the tag is set to XV, which the class comment
        // marks as a direct download.
        DownloadJobRequest direct = request(QStringLiteral("Clip.mp4"), QStringLiteral("https://127.0.0.1/clip.mp4"));
        direct.sourceTag = QStringLiteral("XV");
        jobToStart.start(direct, places);
    }
    void startWithWorkingFile(qint64 size) { startWithWorkingFile(size, job); }

    // The partial copy inside the job's hidden folder, once it has begun.
    QString stagedCopy() const
    {
        // Searches the hidden subfolders for placing.mp4 and returns an empty string until the
        // copy has written at least one byte.
        for (const QString &folder : QDir(world.downloadFolder()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString staged = world.downloadFolder() + folder + QStringLiteral("/placing.mp4");
            if (fileSize(staged) > 0)
                return staged;
        }
        return {};
    }

    DownloadJobPlaces places;
};

TEST_F(PlacementAcrossFileSystems, TheFileIsCopiedIntoTheDownloadFolder)
{
    startWithWorkingFile(300000);
    EXPECT_EQ(waitForEnd(), DownloadOutcome::Done);
    EXPECT_EQ(job.finalPath(), world.downloadFolder() + QStringLiteral("Clip.mp4"));
    // All 300000 bytes arrive under the plain name, and the staging folder is gone afterwards.
    EXPECT_EQ(fileSize(job.finalPath()), 300000);
    EXPECT_EQ(downloadFolderEntries(), QStringList{QStringLiteral("Clip.mp4")});
}

// A copy of several gigabytes to a slow disk takes minutes: the owner's thread goes on handling
// events meanwhile, and a cancel ends the copy, removes it and ends the job as canceled.
TEST_F(PlacementAcrossFileSystems, ACopyRunsBesideTheEventLoopAndACancelStopsIt)
{
    int ticks = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&ticks] { ++ticks; });
    // The timer fires every 10 ms; five more ticks after the copy has begun show the event loop
    // running for at least 50 ms during it.
    ticking.start(10);
    // 8LL << 30 is 8589934592 bytes, 8 GiB, too large to copy before the checks below.
    startWithWorkingFile(8LL << 30);
    ASSERT_TRUE(waitUntil([this] { return !stagedCopy().isEmpty(); }, 60000));
    const int ticksAtCopy = ticks;
    ASSERT_TRUE(waitUntil([&] { return ticks >= ticksAtCopy + 5; }));
    // While copying, the job is still Running rather than Assembling, which is why cancel is
    // accepted.
    EXPECT_EQ(job.state(), DownloadJobState::Running); // still cancelable
    const QString staged = stagedCopy();
    job.cancel();
    EXPECT_EQ(waitForEnd(), DownloadOutcome::Canceled);
    EXPECT_FALSE(QFileInfo::exists(staged));
    EXPECT_TRUE(downloadFolderEntries().isEmpty());
}

// Quitting while a copy runs: the job goes with its owner, the copy stops and leaves nothing.
TEST_F(PlacementAcrossFileSystems, EndingTheJobDuringACopyLeavesNothingBehind)
{
    // A unique_ptr lets the job be destroyed in the middle of the copy; the check right after
    // reset shows the destructor has already removed the staged copy.
    auto owned = std::make_unique<DownloadJob>();
    startWithWorkingFile(8LL << 30, *owned);
    ASSERT_TRUE(waitUntil([this] { return !stagedCopy().isEmpty(); }, 60000));
    owned.reset();
    EXPECT_TRUE(downloadFolderEntries().isEmpty());
}

TEST_F(DownloadJobs, AssemblyKindFollowsTheJobsShape)
{
    // A second argument of true makes the job a merge; single-piece jobs are copied, rewrapped or
    // converted according to their extension.
    EXPECT_EQ(DownloadJob::assemblyKind(QStringLiteral(".mp4"), true), AssemblyKind::Merge);
    EXPECT_EQ(DownloadJob::assemblyKind(QStringLiteral(".3gp"), false), AssemblyKind::Copy);
    EXPECT_EQ(DownloadJob::assemblyKind(QStringLiteral(".m4a"), false), AssemblyKind::RewrapAudio);
    EXPECT_EQ(DownloadJob::assemblyKind(QStringLiteral(".ogg"), false), AssemblyKind::ConvertAudio);
}

TEST_F(DownloadJobs, ExtractorKilledHalfwayThroughAPieceFails)
{
    world.setExtractor({QStringLiteral("kill"), 8, 5});
    EXPECT_EQ(run(request(QStringLiteral("Clip (360p).mp4"), QStringLiteral("18"))), DownloadOutcome::Error);
    // The failure names the extractor and the signal that ended it, and the last progress line
    // seen is kept.
    EXPECT_EQ(job.failure().source, FailureSource::Extractor);
    EXPECT_EQ(job.failure().signal, SIGKILL);
    EXPECT_TRUE(job.progress().lastLine().startsWith(QStringLiteral("[download]")));
    EXPECT_TRUE(downloadFolderEntries().isEmpty());

    // With two pieces the killed extractor also stops the job before the converter is run.
    EXPECT_EQ(run(request(QStringLiteral("Clip (1080p).mp4"), QStringLiteral("137"), QStringLiteral("140"))),
              DownloadOutcome::Error);
    EXPECT_TRUE(job.converterCommandLine().isEmpty());
    EXPECT_TRUE(downloadFolderEntries().isEmpty());
}

// Success is a normal exit with status 0; error text is only a last line that begins with "ERROR:".
TEST_F(DownloadJobs, OutcomeFollowsTheExitStatusAndTheErrorPrefix)
{
    const struct {
        const char *end;
        DownloadOutcome outcome;
    } cases[] = {
        {"", DownloadOutcome::Done},
        {"status", DownloadOutcome::Error},  // exit code 1 after complete pieces, no error line
        {"error", DownloadOutcome::Error},
        {"fixup", DownloadOutcome::Done},    // the last line names a path in a folder called "Errors"
    };
    DownloadJobPlaces places = world.places();
    // The cache folder is named Errors so that paths printed by the extractor contain that word;
    // only a last line starting with "ERROR:" counts as an error text.
    places.cacheFolder = world.root() + QStringLiteral("Errors/");
    for (const auto &c : cases) {
        world.setExtractor({QString::fromUtf8(c.end)});
        job.start(request(QStringLiteral("Clip (360p).mp4"), QStringLiteral("18")), places);
        EXPECT_EQ(waitForEnd(), c.outcome) << c.end;
        if (c.outcome == DownloadOutcome::Error) {
            EXPECT_EQ(job.failure().source, FailureSource::Extractor) << c.end;
        }
    }
    // The last case, "fixup", printed a path with "Errors" in its last line, and that line is
    // still kept.
    EXPECT_TRUE(job.progress().lastLine().contains(QStringLiteral("Errors")));
}

TEST_F(DownloadJobs, MkvJobWithLowerOpusBitrateIsMerged)
{
    for (const QString &audio : {QStringLiteral("249"), QStringLiteral("250")}) {
        ASSERT_EQ(run(request(QStringLiteral("Clip (1080p).mkv"), QStringLiteral("248"), audio)), DownloadOutcome::Done)
            << qPrintable(audio);
        EXPECT_EQ(streamKinds(job.finalPath()), texts({"video", "audio"}));
    }
}

TEST_F(DownloadJobs, FinalLineSplitByAReadBoundaryCountsOnce)
{
    world.setExtractor({{}, 4, 5, {}, 300});
    int partChanges = 0;
    int completings = 0;
    bool audioCounted = false;
    bool completingBeforeAudio = false;
    // Counts part changes and completion starts, and records whether completion began before any
    // audio progress other than "100" was shown.
    job.OnProgressLine = [&](DownloadJob *, const ProgressLineResult &result) {
        partChanges += result.partChanged ? 1 : 0;
        if (result.part == ProgressPart::Audio && result.displayed && result.percentText != QLatin1String("100"))
            audioCounted = true;
        if (result.completingStarted) {
            ++completings;
            completingBeforeAudio = completingBeforeAudio || !audioCounted;
        }
    };
    EXPECT_EQ(run(request(QStringLiteral("Clip (1080p).mp4"), QStringLiteral("137"), QStringLiteral("140"))),
              DownloadOutcome::Done);
    // Exactly one change of part, from video to audio, and one completion start show that a last
    // line split across two reads is counted once.
    EXPECT_EQ(partChanges, 1);
    EXPECT_EQ(completings, 1);
    EXPECT_FALSE(completingBeforeAudio);
}

TEST_F(DownloadJobs, SilentConverterIsEndedAfterTheStallLimit)
{
    // The marker is a sleep whose argument is unique per test process; pid 12345 gives "sleep
    // 612345". The script starts it in the background and waits, so the converter prints nothing
    // and writes nothing.
    const QString marker = QStringLiteral("sleep 6%1").arg(::getpid() % 100000);
    world.setConverterScript(marker.toUtf8() + " &\nwait\n");
    job.converterStallSeconds = 2;
    job.start(request(QStringLiteral("Clip (192k).mp3"), QStringLiteral("140")), world.places());
    ASSERT_TRUE(waitUntil([this] { return job.state() != DownloadJobState::Running; }, 60000));
    // After leaving Running the job must be Assembling, and cancel leaves that state unchanged.
    ASSERT_EQ(job.state(), DownloadJobState::Assembling);
    job.cancel(); // refused while the converter runs
    EXPECT_EQ(job.state(), DownloadJobState::Assembling);
    EXPECT_EQ(waitForEnd(), DownloadOutcome::Error);
    EXPECT_EQ(job.failure().source, FailureSource::Converter);
    EXPECT_TRUE(job.failure().stalled);
    EXPECT_TRUE(downloadFolderEntries().isEmpty());
    // The background sleep is also ended, so the stall kill reaches the converter's child process
    // as well.
    EXPECT_TRUE(waitUntil([&marker] { return processesMentioning(marker).isEmpty(); }));
}

// A converter stuck where even SIGKILL does not reach it at once (a hung file system) holds the
// job only a few seconds longer: the job ends in error, and the converter is collected whenever
// it ends. Here it leaves its process group, so that the group's kill misses it.
TEST_F(DownloadJobs, ConverterOutlastingItsKillStillEndsTheJob)
{
    const QString marker = QStringLiteral("vellora-stuck-converter-%1").arg(::getpid());
    // perl joins its parent's process group and sleeps, so the kill aimed at the converter's group
    // misses it.
    world.setConverterScript("exec perl -e 'setpgrp(0, getpgrp(getppid())) or die; sleep 300' " + marker.toUtf8()
                             + "\n");
    job.converterStallSeconds = 2;
    job.start(request(QStringLiteral("Clip (192k).mp3"), QStringLiteral("140")), world.places());
    EXPECT_EQ(waitForEnd(), DownloadOutcome::Error);
    EXPECT_EQ(job.failure().source, FailureSource::Converter);
    EXPECT_TRUE(job.failure().stalled);
    EXPECT_TRUE(downloadFolderEntries().isEmpty());

    // Exactly one such process remains; the test ends it itself.
    const QList<qint64> stuck = processesMentioning(marker);
    ASSERT_EQ(stuck.size(), 1);
    ::kill(pid_t(stuck.front()), SIGKILL);
    // Collected, not left behind as a zombie.
    EXPECT_TRUE(waitUntil([&stuck] { return ::kill(pid_t(stuck.front()), 0) != 0; }, 20000));
}

TEST_F(DownloadJobs, ConverterWhoseFileGrowsIsNotStalled)
{
    // The first loop leaves $last set to the final argument, the output path; the second appends
    // one byte every 0.5 s, eight times in about 4 s, longer than the 2 second stall limit.
    world.setConverterScript("for last; do :; done\n"
                             "for i in 1 2 3 4 5 6 7 8; do printf x >> \"$last\"; sleep 0.5; done\n");
    job.converterStallSeconds = 2;
    EXPECT_EQ(run(request(QStringLiteral("Clip (192k).mp3"), QStringLiteral("140"))), DownloadOutcome::Done);
    // The growing output counts as activity, so the job finishes with the eight bytes written.
    EXPECT_EQ(readFile(job.finalPath()), "xxxxxxxx");
}

} // namespace
