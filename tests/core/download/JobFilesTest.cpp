/*
 * Exercises the file helpers of a download job: picking a free name, placing a finished piece
 * without overwriting, cleaning the cache, and the hidden job folders used for staging. Each test
 * builds its own TestFolders tree and checks the disk afterwards; file contents written beforehand
 * show which file was kept, moved or removed. Names get a counter " (n)" from 1 upwards and stay
 * within 255 UTF-8 bytes. Job folders are recognised by an exact name form plus a marker file,
 * which is what lets leftovers go while the user's files stay. Last comes a check of how format
 * labels set ConversionSettings.
 */
#include "download/ConversionSettings.h"
#include "download/JobFiles.h"
#include "formats/FormatCatalogue.h"
#include "support/TestFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

namespace {

// uniqueFileName returns the plain name when it is free and otherwise the first " (n)" name not on
// disk; with the plain name and (1) taken, it gives (2).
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

// The same long-titled variant downloaded again: the counter must not push the name past the file
// system's 255 bytes, so the base is cut at a character boundary to make room for it.
TEST(JobFiles, TheCounterKeepsTheNameWithin255Bytes)
{
    // Each title is longer than 255 bytes in UTF-8: 200 CJK letters take 600, 100 emoji take 400,
    // the 60 mixed pairs take 420 and the plain letters take 300.
    const struct {
        const char *name;
        QString title;
    } cases[] = {
        {"CJK title", QString(200, QChar(0x4E2D))},
        {"emoji title", u"\U0001F600"_qs.repeated(100)},
        {"CJK and emoji mixed", (QString(QChar(0x6F22)) + u"\U0001F3B5"_qs).repeated(60)},
        {"plain letters", QString(300, u'a')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestFolders world;
        const QString folder = world.root() + QStringLiteral("out/");
        const QString fileName = variantFileName(c.title, QStringLiteral(" (1080p).mp4"));
        // The base comes from an already shortened file name, so it fills nearly all 255 bytes and
        // the counter has to cut into it.
        const QString base = fileBaseName(fileName);
        // Twelve copies reach two-digit counters, which need one byte more than (1) to (9).
        for (int copy = 0; copy < 12; ++copy) {
            const QString path = uniqueFileName(folder, base, QStringLiteral(".mp4"));
            const QString name = QFileInfo(path).fileName();
            // Measured in UTF-8 bytes, the unit the file system limits, not in UTF-16 characters.
            EXPECT_LE(name.toUtf8().size(), 255);
            // Copy 0 has no counter; later copies count from 1.
            EXPECT_TRUE(name.endsWith(copy == 0 ? QStringLiteral(".mp4") : QStringLiteral(" (%1).mp4").arg(copy)));
            writeFile(path, "x"); // the system takes the name
            ASSERT_TRUE(QFileInfo::exists(path)) << qPrintable(path);
        }
    }
}

TEST(JobFiles, AFailedPlacementGivesTheSystemsReason)
{
    TestFolders world;
    writeFile(world.root() + QStringLiteral("piece"), "content");
    QString reason;
    const QString placed = placeWithoutReplacing(world.root() + QStringLiteral("piece"),
                                                 world.root() + QStringLiteral("missing/"), QStringLiteral("Clip"),
                                                 QStringLiteral(".mp4"), QString(), &reason);
    // A missing destination folder makes placing fail: the result is empty and the reason is the
    // system's text for a missing path.
    EXPECT_TRUE(placed.isEmpty());
    EXPECT_EQ(reason, QStringLiteral("No such file or directory"));
    // The source piece is left as it was when placing fails.
    EXPECT_EQ(readFile(world.root() + QStringLiteral("piece")), "content");
}

TEST(JobFiles, FileSizeIsMinusOneWithoutAFile)
{
    TestFolders world;
    EXPECT_EQ(fileSize(world.root() + QStringLiteral("none")), -1);
    // A folder also reports -1; only a file gets a size.
    EXPECT_EQ(fileSize(world.root()), -1);
    writeFile(world.root() + QStringLiteral("three"), "abc");
    EXPECT_EQ(fileSize(world.root() + QStringLiteral("three")), 3);
}

QStringList listOf(const std::vector<const char *> &items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

TEST(JobFiles, CacheCleanUpKeepsTmpFilesAndFolders)
{
    TestFolders world;
    const QString cache = world.folders().cacheFolder;
    writeFile(cache + QStringLiteral("Video.mp4"), "v");
    // The .tmp ending is matched without regard to case.
    writeFile(cache + QStringLiteral("page.TMP"), "t");
    writeFile(cache + QStringLiteral("sub/inner.mp4"), "i");
    cleanCache(cache);
    QStringList left = QDir(cache).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    left.sort();
    // Only files directly in the cache folder go: page.TMP and the subfolder sub stay.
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
    // The existing Song.mp3 keeps its content, and the piece lands under the next counter name;
    // the source path is gone afterwards, so the piece was moved.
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
    // renameNoReplace returns false when the target exists, and the target keeps its content.
    EXPECT_FALSE(renameNoReplace(world.root() + QStringLiteral("a"), world.root() + QStringLiteral("b")));
    EXPECT_EQ(readFile(world.root() + QStringLiteral("b")), "b");
}

TEST(JobFiles, PlacingAcrossFileSystemsCopiesThroughTheStagingFolder)
{
    // /dev/shm is a tmpfs on Linux, another file system than the temporary folder's disk.
    const QString shm = QStringLiteral("/dev/shm/");
    // The test fails rather than being skipped when /dev/shm is not writable.
    ASSERT_TRUE(QFileInfo(shm).isWritable());
    TestFolders world;
    // The process id keeps this source name apart from that of another run going at the same time.
    const QString source = shm + QStringLiteral("vellora-place-test-") + QString::number(QCoreApplication::applicationPid());
    writeFile(source, QByteArray(100000, 'z'));
    const QString folder = world.root() + QStringLiteral("out/");
    QDir().mkpath(folder);
    // The staging folder is made inside the destination folder, so it sits on the destination's
    // file system.
    const QString staging = makeJobFolder(folder);
    ASSERT_FALSE(staging.isEmpty());
    const QString placed = placeWithoutReplacing(source, folder, QStringLiteral("Clip"), QStringLiteral(".mp4"), staging);
    // The source lies outside the test tree, so it is removed here, whatever placing did with it.
    QFile::remove(source);
    EXPECT_EQ(placed, folder + QStringLiteral("Clip.mp4"));
    EXPECT_EQ(readFile(placed), QByteArray(100000, 'z'));
    // Afterwards the staging folder holds only its marker: the staged copy was moved on to the
    // destination.
    EXPECT_EQ(QDir(staging).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{kJobFolderMarker});
}

TEST(JobFiles, AJobFolderIsPrivateAndMarked)
{
    TestFolders world;
    const QString folder = world.root() + QStringLiteral("out/");
    QDir().mkpath(folder);
    const QString job = makeJobFolder(folder);
    // The job folder path ends with a slash, so its file name part is empty.
    ASSERT_TRUE(QFileInfo(job).fileName().isEmpty());
    EXPECT_TRUE(QDir(job).dirName().startsWith(QStringLiteral(".vellora-")));
    // 15 characters: the 9-character prefix plus 6 generated characters.
    EXPECT_EQ(QDir(job).dirName().size(), 15);
    // Neither group nor others may read the folder.
    EXPECT_EQ(QFileInfo(QDir(job).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    EXPECT_TRUE(QFileInfo(job + kJobFolderMarker).isFile());
    EXPECT_TRUE(isLeftoverJobFolder(folder, QDir(job).dirName()));
}

// Only folders this program made for a job go: the exact name form with the marker inside.
TEST(JobFiles, LeftoverJobFoldersAreRecognisedExactly)
{
    TestFolders world;
    const QString folder = world.root() + QStringLiteral("out/");
    const QString outside = world.root() + QStringLiteral("outside/");
    writeFile(outside + kJobFolderMarker, "");
    writeFile(outside + QStringLiteral("precious.mp4"), "the user's");
    // Only the first case qualifies. The unmarked folder, the suffixes of 7, 5 or 0 characters,
    // the hyphen in the suffix and the prefix in another case all keep their folders.
    const struct {
        const char *name;
        const char *folderName;
        bool marked;
        bool removed;
    } cases[] = {
        {"a marked job folder", ".vellora-a1B2c3", true, true},
        {"an unmarked folder of an older version", ".vellora-d4E5f6", false, false},
        {"seven characters", ".vellora-abcdefg", true, false},
        {"five characters", ".vellora-abcde", true, false},
        {"no characters", ".vellora-", true, false},
        {"a character that mkdtemp never uses", ".vellora-ab-cde", true, false},
        {"another prefix", ".Vellora-abcdef", true, false},
    };
    for (const auto &c : cases) {
        // Every case folder holds a partial file, so removing one means removing a non-empty
        // folder.
        writeFile(folder + QString::fromUtf8(c.folderName) + QStringLiteral("/Clip.mp4"), "partial");
        if (c.marked)
            writeFile(folder + QString::fromUtf8(c.folderName) + u'/' + kJobFolderMarker, "");
    }
    // A link with the right name to a marked folder elsewhere, and a marker that is a folder.
    ASSERT_TRUE(QFile::link(outside.chopped(1), folder + QStringLiteral(".vellora-link00")));
    // Here the marker is a folder, not a file.
    QDir().mkpath(folder + QStringLiteral(".vellora-dir000/") + kJobFolderMarker);
    writeFile(folder + QStringLiteral("Finished.mp4"), "kept");

    removeLeftoverJobFolders(folder);

    for (const auto &c : cases)
        EXPECT_EQ(QFileInfo::exists(folder + QString::fromUtf8(c.folderName)), !c.removed) << c.name;
    // The link itself stays, and the marked folder it points to keeps both its files, so removal
    // does not follow the link.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral(".vellora-link00")).isSymLink());
    EXPECT_EQ(readFile(outside + QStringLiteral("precious.mp4")), "the user's");
    EXPECT_TRUE(QFileInfo(outside + kJobFolderMarker).exists());
    // A marker that is a folder does not make a job folder.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral(".vellora-dir000")));
    EXPECT_EQ(readFile(folder + QStringLiteral("Finished.mp4")), "kept");
}

TEST(ConversionSettings, LabelsChangeOnlyTheirOwnSetting)
{
    // Each label sets only its own format's option. OGG 64k sets quality 0 and OGG 320k sets 9.
    // FLAC 16b sets s16 while FLAC 24b leaves the sample format empty, and the MKV label changes
    // none of them.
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
