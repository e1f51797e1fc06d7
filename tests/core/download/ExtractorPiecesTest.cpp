/*
 * Checks how ExtractorPieces finds the pieces a download left in a job's cache folder and gives
 * them their working names. Each case writes its files into a fresh cache folder and resets the
 * tracker to that folder. It then feeds the extractor's lines with the CACHE/ placeholder filled
 * in, and asks for the video name and, for two-stream jobs, the audio name. The result is the
 * folder's sorted file list, so renamed, skipped and untouched files all show in it.
 */
#include "download/ExtractorPieces.h"

#include "support/TestFolders.h"

#include <QDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Turns a brace list of UTF-8 literals into a QStringList, so table rows can be compared with Qt
// listings.
QStringList listOf(const std::vector<const char *> &items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// The extractor's lines name the pieces; "CACHE/" stands for the job's cache folder.
struct NamingCase {
    const char *name;
    // Extractor output in order. A progress line between two destinations, as in the first case,
    // must not change which piece counts as the second.
    std::vector<const char *> lines;
    std::vector<const char *> files; // in the cache folder before naming
    const char *videoName;
    const char *audioName; // empty for a single-stream job
    // File names left in the cache folder, in case-sensitive sort order, so capitals such as
    // Audio.mp4 and Video.mp4 come before lower-case names such as keep.tmp.
    std::vector<const char *> expected;
};

class PieceNaming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(PieceNaming, PiecesGetTheirWorkingNamesInTheExtractorsOrder)
{
    TestFolders world;
    const QString cache = world.folders().cacheFolder;
    // Each file holds its own name as content, so a file exists exactly where the case puts it
    // before naming.
    for (const QString &file : listOf(GetParam().files))
        writeFile(cache + file, file.toUtf8());
    ExtractorPieces pieces;
    // reset comes before any feed, so the fed paths are judged against this job's cache folder.
    pieces.reset(cache);
    for (QString line : listOf(GetParam().lines))
        pieces.feed(line.replace(QStringLiteral("CACHE/"), cache));
    const QString audioName = QString::fromUtf8(GetParam().audioName);
    // A null audio path marks a single-stream job; then the one named piece takes the video name,
    // as the Mp3 case shows with an .m4a piece ending up as Video.mp3.
    pieces.nameForAssembly(cache + QString::fromUtf8(GetParam().videoName),
                           audioName.isEmpty() ? QString() : cache + audioName);
    QStringList found = QDir(cache).entryList(QDir::Files);
    found.sort();
    EXPECT_EQ(found, listOf(GetParam().expected));
}

// The first piece named goes to the video name and the next to the audio name, and an
// already-downloaded line names a piece like a Destination line. A repeated destination counts
// once, and a file already holding the working name stays while the piece keeps its own name.
// Files no line names stay. Absolute paths elsewhere, paths leading out with .. and paths into
// subfolders are no pieces, so only the last line's file becomes Video.mp4.
INSTANTIATE_TEST_SUITE_P(
    Table, PieceNaming,
    ::testing::Values(
        NamingCase{"Mp4VideoAndM4aAudio",
                   {"[download] Destination: CACHE/media-019.f137.mp4", "[download] 100% of 1.00MiB in 00:01",
                    "[download] Destination: CACHE/media-019.f140.m4a"},
                   {"media-019.f137.mp4", "media-019.f140.m4a"}, "Video.mp4", "Audio.mp4", {"Audio.mp4", "Video.mp4"}},
        NamingCase{"MkvWithOpusAudio250",
                   {"[download] Destination: CACHE/media-019.f248.webm", "[download] Destination: CACHE/media-019.f250.webm"},
                   {"media-019.f248.webm", "media-019.f250.webm"}, "Video.mkv", "Audio.mp4", {"Audio.mp4", "Video.mkv"}},
        NamingCase{"MkvWithOpusAudio249",
                   {"[download] Destination: CACHE/media-019.f248.webm", "[download] Destination: CACHE/media-019.f249.webm"},
                   {"media-019.f248.webm", "media-019.f249.webm"}, "Video.mkv", "Audio.mp4", {"Audio.mp4", "Video.mkv"}},
        NamingCase{"AudioFoundAlreadyDownloaded",
                   {"[download] Destination: CACHE/media-019.f137.mp4",
                    "[download] CACHE/media-019.f140.m4a has already been downloaded"},
                   {"media-019.f137.mp4", "media-019.f140.m4a"}, "Video.mp4", "Audio.mp4", {"Audio.mp4", "Video.mp4"}},
        NamingCase{"AudioPieceOfAnMp3JobBecomesTheVideoPath", {"[download] Destination: CACHE/media-019.f140.m4a"},
                   {"media-019.f140.m4a"}, "Video.mp3", "", {"Video.mp3"}},
        NamingCase{"WebmFallbackOfAnM4aJob", {"[download] Destination: CACHE/media-019.f251.webm"},
                   {"media-019.f251.webm"}, "Video.m4a", "", {"Video.m4a"}},
        NamingCase{"UnnamedFileStays", {"[download] Destination: CACHE/media-019.f18.mp4"},
                   {"media-019.f18.mp4", "media-019.f140.m4a", "keep.tmp"}, "Video.mp4", "",
                   {"Video.mp4", "keep.tmp", "media-019.f140.m4a"}},
        NamingCase{"NamedTwiceCountsOnce",
                   {"[download] Destination: CACHE/media-019.f137.mp4", "[download] Destination: CACHE/media-019.f137.mp4",
                    "[download] Destination: CACHE/media-019.f140.m4a"},
                   {"media-019.f137.mp4", "media-019.f140.m4a"}, "Video.mp4", "Audio.mp4", {"Audio.mp4", "Video.mp4"}},
        NamingCase{"ExistingWorkingNameIsNotReplaced", {"[download] Destination: CACHE/media-019.f18.mp4"},
                   {"Video.mp4", "media-019.f18.mp4"}, "Video.mp4", "", {"Video.mp4", "media-019.f18.mp4"}},
        NamingCase{"PathsOutsideTheCacheFolderAreNoPieces",
                   {"[download] Destination: /etc/passwd", "[download] Destination: CACHE/../escape.mp4",
                    "[download] Destination: CACHE/sub/inner.mp4", "[download] Destination: CACHE/media-019.f18.mp4"},
                   {"media-019.f18.mp4"}, "Video.mp4", "", {"Video.mp4"}}),
    [](const auto &testCase) { return std::string(testCase.param.name); });

} // namespace
