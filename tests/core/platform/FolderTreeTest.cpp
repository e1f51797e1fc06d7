/*
 * Exercises recursive folder deletion and the cleanup of leftover "_MEI" folders in a temporary
 * folder. Each test builds a tree under a TestFolders root, runs the function, then inspects what
 * is left on disk. The expectations fix these rules: a missing folder counts as success, and
 * hidden entries are left alone. Symbolic links are removed as links and never followed. The
 * "_MEI" cleanup only takes real folders with that exact, case-sensitive prefix that belong to the
 * current user.
 */
#include "platform/FolderTree.h"

#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(DeleteFolderTree, MissingFolderIsSuccess)
{
    TestFolders world;
    // Because a missing path reports success, callers can clear a folder without checking that it
    // exists first.
    EXPECT_TRUE(deleteFolderTree(world.root() + u"nothing/"_qs));
}

TEST(DeleteFolderTree, RemovesNestedTree)
{
    TestFolders world;
    const QString tree = world.root() + u"tree/"_qs;
    writeFile(tree + u"a.txt"_qs, "a");
    writeFile(tree + u"sub/b.txt"_qs, "b");
    writeFile(tree + u"sub/deeper/c.txt"_qs, "c");
    // The empty nested pair shows that folders holding no files are removed as well.
    QDir().mkpath(tree + u"empty/inner"_qs);
    EXPECT_TRUE(deleteFolderTree(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
}

// Hidden entries are not enumerated: they stay, and so does the folder holding them.
TEST(DeleteFolderTree, LeavesHiddenEntriesAndTheirFolder)
{
    TestFolders world;
    const QString cache = world.root() + u"cache/"_qs;
    writeFile(cache + u".hidden"_qs, "h");
    writeFile(cache + u"piece.part"_qs, "p");
    writeFile(cache + u"sub/x"_qs, "x");
    // The result is false because the top folder cannot go while the hidden file stays. The
    // visible file and the subfolder are still removed.
    EXPECT_FALSE(deleteFolderTree(cache));
    EXPECT_TRUE(QFileInfo::exists(cache + u".hidden"_qs));
    EXPECT_FALSE(QFileInfo::exists(cache + u"piece.part"_qs));
    EXPECT_FALSE(QFileInfo::exists(cache + u"sub"_qs));
}

// A link inside the tree, or the tree itself being a link, never leads the deletion outside.
TEST(DeleteFolderTree, NeverFollowsSymbolicLinks)
{
    TestFolders world;
    const QString outside = world.root() + u"precious/"_qs;
    writeFile(outside + u"keep.txt"_qs, "keep");
    const QString tree = world.root() + u"tree/"_qs;
    writeFile(tree + u"file"_qs, "f");
    ASSERT_TRUE(QFile::link(outside, tree + u"link-to-folder"_qs));
    ASSERT_TRUE(QFile::link(outside + u"keep.txt"_qs, tree + u"link-to-file"_qs));
    // Both links are deleted themselves, and the folder and file they point at keep their content.
    EXPECT_TRUE(deleteFolderTree(tree));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_EQ(readFile(outside + u"keep.txt"_qs), QByteArray("keep"));

    const QString linkedTree = world.root() + u"linked-tree"_qs;
    ASSERT_TRUE(QFile::link(outside, linkedTree));
    // When the tree path is itself a link, the call succeeds and the link is gone, while the
    // target's content stays as it was.
    EXPECT_TRUE(deleteFolderTree(linkedTree + u'/'));
    EXPECT_FALSE(QFileInfo(linkedTree).isSymLink());
    EXPECT_EQ(readFile(outside + u"keep.txt"_qs), QByteArray("keep"));
}

TEST(RemoveLeftoverMeiFolders, OnlyExactPrefixAndOwnFolders)
{
    TestFolders world;
    const QString temp = world.folders().temporaryFolder;
    // Only this entry should go: it has the right prefix, is a real folder and belongs to the test
    // user.
    writeFile(temp + u"_MEI12345/python.dll"_qs, "x");
    // A lowercase prefix is kept, so the prefix match is case-sensitive.
    writeFile(temp + u"_mei999/file"_qs, "x");
    // A plain file with the prefix is not a folder, so it stays.
    writeFile(temp + u"_MEIfile"_qs, "a plain file is no folder");
    const QString outside = world.root() + u"outside/"_qs;
    writeFile(outside + u"keep"_qs, "keep");
    // A link carrying the prefix must not lead the deletion into the outside folder.
    ASSERT_TRUE(QFile::link(outside, temp + u"_MEIlink"_qs));

    removeLeftoverMeiFolders(temp);

    EXPECT_FALSE(QFileInfo::exists(temp + u"_MEI12345"_qs));
    EXPECT_TRUE(QFileInfo::exists(temp + u"_mei999/file"_qs));
    EXPECT_TRUE(QFileInfo::exists(temp + u"_MEIfile"_qs));
    EXPECT_EQ(readFile(outside + u"keep"_qs), QByteArray("keep"));
}

TEST(RemoveLeftoverMeiFolders, LeavesOtherUsersFolders)
{
    // Handing the folder to another user needs root. When not running as root, the macro decides
    // whether the test is skipped or failed.
    SKIP_OR_FAIL_UNLESS(::getuid() == 0, "handing a folder to another user needs root");
    TestFolders world;
    const QString foreign = world.folders().temporaryFolder + u"_MEI777"_qs;
    writeFile(foreign + u"/file"_qs, "x");
    // 65534 only serves as an owner other than the test's own. The folder must survive because it
    // belongs to someone else.
    ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    removeLeftoverMeiFolders(world.folders().temporaryFolder);
    EXPECT_TRUE(QFileInfo::exists(foreign + u"/file"_qs));
}

} // namespace
