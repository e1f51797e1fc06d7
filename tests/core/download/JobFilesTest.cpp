#include "download/ConversionSettings.h"
#include "download/JobFiles.h"
#include "support/TestFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(JobFiles, UniqueFileNameCountsUpFromOne)
{
    TestFolders world;
    const QString folder = world.root() + QStringLiteral("out/");
    EXPECT_EQ(uniqueFileName(folder, QStringLiteral("Clip (1080p)"), QStringLiteral(".mp4")),
              folder + QStringLiteral("Clip (1080p).mp4"));
    writeFile(folder + QStringLiteral("Clip (1080p).mp4"), "x");
    writeFile(folder + QStringLiteral("Clip (1080p) (1).mp4"), "x");
    EXPECT_EQ(uniqueFileName(folder, QStringLiteral("Clip (1080p)"), QStringLiteral(".mp4")),
              folder + QStringLiteral("Clip (1080p) (2).mp4"));
}

TEST(JobFiles, FileSizeIsMinusOneWithoutAFile)
{
    TestFolders world;
    EXPECT_EQ(fileSize(world.root() + QStringLiteral("none")), -1);
    EXPECT_EQ(fileSize(world.root()), -1);
    writeFile(world.root() + QStringLiteral("three"), "abc");
    EXPECT_EQ(fileSize(world.root() + QStringLiteral("three")), 3);
}

struct NamingCase {
    const char *name;
    const char *finalExtension;
    std::vector<const char *> pieces;
    std::vector<const char *> expected;
};

QStringList listOf(const std::vector<const char *> &items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

class PieceNaming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(PieceNaming, PiecesGetTheirWorkingNames)
{
    TestFolders world;
    const QString cache = world.folders().cacheFolder;
    for (const QString &piece : listOf(GetParam().pieces))
        writeFile(cache + piece, piece.toUtf8());
    nameDownloadedPieces(cache, QString::fromUtf8(GetParam().finalExtension));
    QStringList found = QDir(cache).entryList(QDir::Files);
    found.sort();
    EXPECT_EQ(found, listOf(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PieceNaming,
    ::testing::Values(
        NamingCase{"Mp4VideoAndM4aAudio", ".mp4", {"media-019.f137.mp4", "media-019.f140.m4a"}, {"Audio.mp4", "Video.mp4"}},
        NamingCase{"WebmVideoAndOpusAudioForMkv", ".mkv", {"media-019.f248.webm", "media-019.f251.webm"},
                   {"Audio.mp4", "Video.mkv"}},
        NamingCase{"AudioPieceOfAnMp3JobBecomesTheVideoPath", ".mp3", {"media-019.f140.m4a"}, {"Video.mp3"}},
        NamingCase{"WebmFallbackOfAnM4aJob", ".m4a", {"media-019.f251.webm"}, {"Video.m4a"}},
        NamingCase{"MuxedThreeGp", ".3gp", {"media-019.f17.3gp"}, {"Video.3gp"}},
        NamingCase{"UnexpectedExtensionStays", ".mp4", {"media-019.f137.flv", "keep.tmp"}, {"keep.tmp", "media-019.f137.flv"}},
        NamingCase{"ExistingWorkingNameIsNotReplaced", ".mp4", {"Video.mp4", "media-019.f18.mp4"},
                   {"Video.mp4", "media-019.f18.mp4"}}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

TEST(JobFiles, CacheCleanUpKeepsTmpFilesAndFolders)
{
    TestFolders world;
    const QString cache = world.folders().cacheFolder;
    writeFile(cache + QStringLiteral("Video.mp4"), "v");
    writeFile(cache + QStringLiteral("page.TMP"), "t");
    writeFile(cache + QStringLiteral("sub/inner.mp4"), "i");
    cleanCache(cache);
    QStringList left = QDir(cache).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, listOf({"page.TMP", "sub"}));
}

TEST(JobFiles, PlacingNeverReplacesAnExistingFile)
{
    TestFolders world;
    const QString folder = world.root() + QStringLiteral("out/");
    writeFile(folder + QStringLiteral("Song.mp3"), "the user's own file");
    writeFile(world.root() + QStringLiteral("piece"), "new content");
    const QString placed = placeWithoutReplacing(world.root() + QStringLiteral("piece"), folder, QStringLiteral("Song"),
                                                 QStringLiteral(".mp3"), QString());
    EXPECT_EQ(placed, folder + QStringLiteral("Song (1).mp3"));
    EXPECT_EQ(readFile(folder + QStringLiteral("Song.mp3")), "the user's own file");
    EXPECT_EQ(readFile(placed), "new content");
    EXPECT_FALSE(QFileInfo::exists(world.root() + QStringLiteral("piece")));
}

TEST(JobFiles, RenameWithoutReplaceRefusesAnExistingTarget)
{
    TestFolders world;
    writeFile(world.root() + QStringLiteral("a"), "a");
    writeFile(world.root() + QStringLiteral("b"), "b");
    EXPECT_FALSE(renameNoReplace(world.root() + QStringLiteral("a"), world.root() + QStringLiteral("b")));
    EXPECT_EQ(readFile(world.root() + QStringLiteral("b")), "b");
}

TEST(JobFiles, PlacingAcrossFileSystemsCopiesThroughTheStagingFolder)
{
    // /dev/shm is a tmpfs on Linux, another file system than the temporary folder's disk.
    const QString shm = QStringLiteral("/dev/shm/");
    ASSERT_TRUE(QFileInfo(shm).isWritable());
    TestFolders world;
    const QString source = shm + QStringLiteral("vellora-place-test-") + QString::number(QCoreApplication::applicationPid());
    writeFile(source, QByteArray(100000, 'z'));
    const QString folder = world.root() + QStringLiteral("out/");
    QDir().mkpath(folder);
    const QString staging = makeJobFolder(folder);
    ASSERT_FALSE(staging.isEmpty());
    const QString placed = placeWithoutReplacing(source, folder, QStringLiteral("Clip"), QStringLiteral(".mp4"), staging);
    QFile::remove(source);
    EXPECT_EQ(placed, folder + QStringLiteral("Clip.mp4"));
    EXPECT_EQ(readFile(placed), QByteArray(100000, 'z'));
    EXPECT_TRUE(QDir(staging).isEmpty());
}

TEST(JobFiles, LeftoverJobFoldersAreRemoved)
{
    TestFolders world;
    const QString folder = world.root() + QStringLiteral("out/");
    QDir().mkpath(folder);
    const QString job = makeJobFolder(folder);
    ASSERT_TRUE(QFileInfo(job).fileName().isEmpty());
    EXPECT_TRUE(QDir(job).dirName().startsWith(QStringLiteral(".vellora-")));
    EXPECT_EQ(QDir(job).dirName().size(), 15);
    EXPECT_EQ(QFileInfo(QDir(job).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    writeFile(job + QStringLiteral("Clip.mp4"), "partial");
    writeFile(folder + QStringLiteral("Finished.mp4"), "kept");
    removeLeftoverJobFolders(folder);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Finished.mp4")});
}

TEST(ConversionSettings, LabelsChangeOnlyTheirOwnSetting)
{
    ConversionSettings settings;
    settings.takeFromLabel(QStringLiteral(" MP3 96k"));
    settings.takeFromLabel(QStringLiteral(" OGG 64k"));
    settings.takeFromLabel(QStringLiteral(" FLAC 24b"));
    settings.takeFromLabel(QStringLiteral(" MKV 1080p FHD"));
    EXPECT_EQ(settings.mp3Bitrate, QStringLiteral("96k"));
    EXPECT_EQ(settings.oggQuality, QStringLiteral("0"));
    EXPECT_TRUE(settings.flacSampleFormat.isEmpty());
    settings.takeFromLabel(QStringLiteral(" OGG 320k"));
    settings.takeFromLabel(QStringLiteral(" FLAC 16b"));
    EXPECT_EQ(settings.oggQuality, QStringLiteral("9"));
    EXPECT_EQ(settings.flacSampleFormat, QStringLiteral("s16"));
    EXPECT_EQ(settings.mp3Bitrate, QStringLiteral("96k"));
}

} // namespace
