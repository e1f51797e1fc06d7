/*
 * Checks how the application's folder set is built and how the private-folder helper behaves.
 * formed() gets explicit roots, and each derived path is compared with its expected string.
 * fromSystem() is checked only for the shape of its paths. ensurePrivateFolder runs inside a
 * throwaway TestFolders tree, and lstat reads back the real permission bits.
 */
#include "platform/AppFolders.h"

#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(AppFolders, FormedByConcatenationWithFinalSeparators)
{
    // The temporary root already ends with "/" and comes back unchanged, while the other roots
    // gain exactly one separator. No root ever ends up with a doubled separator.
    const AppFolders folders = AppFolders::formed(u"/opt/vellora"_qs, u"/tmp/"_qs, u"/home/u/.cache"_qs,
                                                  u"/home/u/.config"_qs, u"/home/u/Documents"_qs);
    EXPECT_EQ(folders.applicationFolder, u"/opt/vellora/"_qs);
    EXPECT_EQ(folders.languagesFolder, u"/opt/vellora/Languages/"_qs);
    // The application's thumbnail folder hangs under the application folder, whereas
    // thumbnailFolder hangs under the user data folder.
    EXPECT_EQ(folders.applicationThumbnailFolder, u"/opt/vellora/Miniaturas/"_qs);
    EXPECT_EQ(folders.temporaryFolder, u"/tmp/"_qs);
    EXPECT_EQ(folders.cacheFolder, u"/home/u/.cache/VelloraCache/"_qs);
    EXPECT_EQ(folders.userDataFolder, u"/home/u/.config/Quenfield/Vellora/"_qs);
    EXPECT_EQ(folders.thumbnailFolder, u"/home/u/.config/Quenfield/Vellora/Miniaturas/"_qs);
    EXPECT_EQ(folders.documentsFolder, u"/home/u/Documents/"_qs);
}

TEST(AppFolders, FromSystemFormsWithoutCreating)
{
    // Real system paths differ from machine to machine, so only the trailing separator and the
    // cache folder's final name are checked.
    const AppFolders folders = AppFolders::fromSystem();
    for (const QString &folder : {folders.applicationFolder, folders.languagesFolder, folders.temporaryFolder,
                                  folders.cacheFolder, folders.userDataFolder, folders.thumbnailFolder,
                                  folders.documentsFolder}) {
        EXPECT_TRUE(folder.endsWith(u'/')) << qPrintable(folder);
    }
    EXPECT_TRUE(folders.cacheFolder.endsWith(u"/VelloraCache/"_qs));
}

TEST(EnsurePrivateFolder, CreatesPrivateAndRefusesLinks)
{
    TestFolders world;
    const QString cache = world.folders().cacheFolder;
    ASSERT_TRUE(ensurePrivateFolder(cache));
    struct stat status {};
    // lstat reads the entry's own mode rather than a link target's, and the 0777 mask keeps only
    // the permission bits.
    ASSERT_EQ(::lstat(QFile::encodeName(cache).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    ::chmod(QFile::encodeName(cache).constData(), 0755);
    ASSERT_TRUE(ensurePrivateFolder(cache));
    ::lstat(QFile::encodeName(cache).constData(), &status);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    const QString planted = world.root() + u"planted"_qs;
    QDir().mkpath(world.root() + u"elsewhere"_qs);
    // A symbolic link must be refused even though it resolves to a real folder.
    ASSERT_TRUE(QFile::link(world.root() + u"elsewhere"_qs, planted));
    EXPECT_FALSE(ensurePrivateFolder(planted + u'/'));

    // A regular file standing where the folder belongs is refused too.
    writeFile(world.root() + u"plain-file"_qs, "x");
    EXPECT_FALSE(ensurePrivateFolder(world.root() + u"plain-file/"_qs));
}

} // namespace
