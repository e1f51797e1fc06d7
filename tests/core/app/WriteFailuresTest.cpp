// Writes that fail tell their caller the file and the system's reason, and leave the old file
// as it was; the user hears of each file once per run.
#include "history/ThumbnailCache.h"
#include "app/WriteWarnings.h"
#include "history/HistoryStore.h"
#include "history/Thumbnail.h"
#include "history/ThumbnailFiles.h"
#include "settings/ConfigFile.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// The C library's text for EFBIG, expected as the reason when a write runs past FileSizeLimit.
const QString kTooLarge = QString::fromLocal8Bit(std::strerror(EFBIG));

TEST(WriteFailures, SettingsReportTheReasonAndStayIntact)
{
    TestFolders world;
    const ConfigFile config(world.folders());
    ASSERT_TRUE(config.EscribirArchivoConfig(u"Small"_qs, u"1"_qs));
    const QByteArray before = readFile(config.path());
    WriteResult result;
    {
        // The limit holds only inside this block, so the reads that follow run without it.
        FileSizeLimit limit(1000);
        result = config.EscribirArchivoConfig(u"Large"_qs, QString(5000, u'x'));
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.path, config.path());
    EXPECT_EQ(result.reason, kTooLarge);
    // The old bytes are unchanged and Config.vlf is the only file in the folder, so no partial
    // replacement is left behind.
    EXPECT_EQ(readFile(config.path()), before);
    EXPECT_EQ(QDir(world.folders().userDataFolder).entryList(QDir::Files), QStringList{u"Config.vlf"_qs});
}

TEST(WriteFailures, HistoryReportsTheReasonAndStaysIntact)
{
    TestFolders world;
    HistoryStore store(world.folders());
    ASSERT_TRUE(store.AgregarEnHistorial(u"aaaaaaaaaaa"_qs, u"A"_qs));
    const QByteArray before = readFile(store.path());
    WriteResult added;
    WriteResult promoted;
    {
        // The limit is 40 bytes over the current file, so a 3000-character title cannot fit while
        // a one-character line and the promotion still can.
        FileSizeLimit limit(before.size() + 40);
        added = store.AgregarEnHistorial(u"bbbbbbbbbbb"_qs, QString(3000, u'b'));
        // A failed add leaves the store able to take further writes in the same run.
        ASSERT_TRUE(store.AgregarEnHistorial(u"ccccccccccc"_qs, u"C"_qs));
        promoted = store.promote(u"aaaaaaaaaaa"_qs);
    }
    EXPECT_FALSE(added.ok);
    EXPECT_EQ(added.path, store.path());
    EXPECT_EQ(added.reason, kTooLarge);
    EXPECT_TRUE(promoted.ok); // the two short lines fit
    // Promoting an id that is not in the history reports success, not a failure.
    EXPECT_TRUE(store.promote(u"unknown"_qs).ok);
}

// A folder the user may not write to: the child that writes runs as another user when the
// tests run as root, where file modes would not stop it.
TEST(WriteFailures, UnwritableFolderNamesPermissionDenied)
{
    TestFolders world;
    const QString folder = world.root() + u"locked/"_qs;
    const QString history = folder + u"Historial.vlf"_qs;
    const QString config = folder + u"Config.vlf"_qs;
    writeFile(history, "\xEF\xBB\xBF" "aaaaaaaaaaa>A\r\n");
    writeFile(config, "\xEF\xBB\xBF[General]\r\nValue=a\r\n");
    // The root gets 0711 so another user can pass through it, and the locked folder gets 0555 so
    // its files can be opened but nothing can be created or renamed in it.
    ASSERT_EQ(::chmod(QFile::encodeName(world.root()).constData(), 0711), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    // The files themselves may be written; the folder that must take their replacements may not.
    for (const QString &file : {history, config})
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);

    const QStringList command = asUnprivilegedUser({QStringLiteral(STORE_WRITER), u"once"_qs, history, config});
    QProcess writer;
    writer.start(command.first(), command.mid(1));
    // Twenty seconds bounds the wait, so a writer that hangs fails the case instead of stalling
    // the suite.
    ASSERT_TRUE(writer.waitForFinished(20000));
    const QString errors = QString::fromLocal8Bit(writer.readAllStandardError());
    EXPECT_EQ(writer.exitCode(), 1) << qPrintable(errors);
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
    EXPECT_TRUE(errors.contains(history + u": "_qs) && errors.contains(config + u": "_qs)) << qPrintable(errors);
    // Each of the two files is reported with the permission-denied text exactly once, and both
    // keep their bytes as first written.
    EXPECT_EQ(errors.count(denied), 2) << qPrintable(errors);
    EXPECT_EQ(readFile(history), QByteArray("\xEF\xBB\xBF" "aaaaaaaaaaa>A\r\n"));
    EXPECT_EQ(readFile(config), QByteArray("\xEF\xBB\xBF[General]\r\nValue=a\r\n"));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}

TEST(WriteWarnings, OncePerFilePerRun)
{
    // WriteWarnings remembers which paths it has warned about. A success never warns, the first
    // failure for a path does, and any later failure for that path stays silent, even with another
    // reason.
    WriteWarnings warnings;
    EXPECT_FALSE(warnings.shouldWarn(WriteResult::success(u"/a/Config.vlf"_qs)));
    EXPECT_TRUE(warnings.shouldWarn(WriteResult::failure(u"/a/Config.vlf"_qs, u"No space left on device"_qs)));
    EXPECT_FALSE(warnings.shouldWarn(WriteResult::failure(u"/a/Config.vlf"_qs, u"No space left on device"_qs)));
    EXPECT_FALSE(warnings.shouldWarn(WriteResult::failure(u"/a/Config.vlf"_qs, u"Permission denied"_qs)));
    EXPECT_TRUE(warnings.shouldWarn(WriteResult::failure(u"/a/Historial.vlf"_qs, u"Permission denied"_qs)));
    EXPECT_FALSE(warnings.shouldWarn(WriteResult::failure(u"/a/Historial.vlf"_qs, u"Permission denied"_qs)));
    // The message arguments are the file name without its folders, followed by the reason.
    EXPECT_EQ(WriteWarnings::messageArguments(WriteResult::failure(u"/a/Miniaturas/x.jpg"_qs, u"Disk full"_qs)),
              (QStringList{u"x.jpg"_qs, u"Disk full"_qs}));
}

// Each pixel's colour comes from its position, so the encoded picture is not blank and decodes to
// the full given size.
QByteArray pictureOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x % 256, y % 256, (x + y) % 256));
    return encodeJpeg(image, 90);
}

class ThumbnailPlacing : public ::testing::Test {
protected:
    // Writes content to where a fetched thumbnail waits before it is placed: a tilde-named
    // temporary file in the thumbnail folder.
    QString fetched(const QByteArray &content)
    {
        const QString path = world.folders().thumbnailFolder + u"~123456.tmp"_qs;
        writeFile(path, content);
        return path;
    }
    QStringList filesInFolder() const
    {
        // Hidden and system entries are listed too, so any leftover temporary file is counted.
        return QDir(world.folders().thumbnailFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    TestFolders world;
};

TEST_F(ThumbnailPlacing, WholePictureTakesItsName)
{
    const QByteArray medium = pictureOf(320, 180);
    const QString finalPath = cachedThumbnailPath(world.folders(), u"abcdefghijk"_qs);
    // Without the fit flag the bytes are kept as fetched; with it, a 1280x720 picture is scaled
    // down to 320x180. Ids that differ only in case name different files, and no temporary file
    // remains.
    EXPECT_TRUE(placeFetchedThumbnail(fetched(medium), finalPath, false));
    EXPECT_EQ(readFile(finalPath), medium);
    const QString fittedPath = cachedThumbnailPath(world.folders(), u"ABCDEFGHIJK"_qs);
    EXPECT_TRUE(placeFetchedThumbnail(fetched(pictureOf(1280, 720)), fittedPath, true));
    EXPECT_EQ(QImage::fromData(readFile(fittedPath)).size(), QSize(320, 180));
    QStringList files = filesInFolder();
    files.sort();
    EXPECT_EQ(files, (QStringList{u"ABCDEFGHIJK.jpg"_qs, u"abcdefghijk.jpg"_qs}));
}

// A picture cut short decodes with grey where its end is missing; it is never trusted.
TEST_F(ThumbnailPlacing, TruncatedPictureIsNeverPlaced)
{
    const QByteArray medium = pictureOf(320, 180);
    for (const bool maxres : {false, true}) {
        SCOPED_TRACE(maxres);
        const QString finalPath = cachedThumbnailPath(world.folders(), u"abcdefghijk"_qs);
        // The truncated copy is refused while placing still reports success, and neither the copy
        // nor a final file is left in the folder.
        EXPECT_TRUE(placeFetchedThumbnail(fetched(medium.left(medium.size() / 2)), finalPath, maxres));
        EXPECT_EQ(filesInFolder(), QStringList());
    }
}

TEST_F(ThumbnailPlacing, WriteFailureIsReportedWithTheOldFileKept)
{
    const QString finalPath = cachedThumbnailPath(world.folders(), u"abcdefghijk"_qs);
    writeFile(finalPath, "old");
    const QString copy = fetched(pictureOf(320, 180));
    WriteResult result;
    {
        // A 100-byte limit is far below a 320x180 JPEG, so the write fails with EFBIG. The old
        // three-byte file stays, and the temporary copy is gone.
        FileSizeLimit limit(100);
        result = placeFetchedThumbnail(copy, finalPath, false);
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.path, finalPath);
    EXPECT_EQ(result.reason, kTooLarge);
    EXPECT_EQ(readFile(finalPath), QByteArray("old"));
    EXPECT_EQ(filesInFolder(), QStringList{u"abcdefghijk.jpg"_qs});
}

// The link rules let "../../abc" through as an id (https://youtu.be/..%2F..%2Fabc); it names
// no file in either thumbnail folder, so nothing is fetched, read or written for it.
TEST_F(ThumbnailPlacing, IdsOutsideTheSafeCharactersNameNoFile)
{
    // Each id here holds a character other than ASCII letters, digits, '-' and '_', or is empty.
    // Both path helpers return an empty path for it, and placing onto that empty path succeeds
    // while writing nothing and removing the fetched copy.
    for (const QString &id : {u"../../abc"_qs, u"..%2F..%2Fabc"_qs, u"a/b"_qs, u"a b"_qs, u"abc.jpg"_qs, u".."_qs,
                              u"abc\u00e9"_qs, QString()}) {
        SCOPED_TRACE(qPrintable(id));
        EXPECT_EQ(cachedThumbnailPath(world.folders(), id), QString());
        EXPECT_EQ(thumbnailFile(world.folders().applicationThumbnailFolder, id), QString());
        EXPECT_TRUE(placeFetchedThumbnail(fetched(pictureOf(320, 180)), cachedThumbnailPath(world.folders(), id), false));
    }
    EXPECT_EQ(filesInFolder(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(world.folders().userDataFolder + u"abc.jpg"_qs));
    EXPECT_EQ(cachedThumbnailPath(world.folders(), u"Ab-_09xyzQW"_qs),
              world.folders().thumbnailFolder + u"Ab-_09xyzQW.jpg"_qs);
    EXPECT_EQ(thumbnailFile(world.folders().applicationThumbnailFolder, u"Ab-_09xyzQW"_qs),
              world.folders().applicationThumbnailFolder + u"Ab-_09xyzQW.jpg"_qs);
}

} // namespace
