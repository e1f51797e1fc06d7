/*
 * Tests moving a staged tool into the tools folder and reverting it. placeStagedTool works on open
 * folder descriptors and turns any former tool into its .previous copy. revertManagedTool swaps a
 * tool with its .previous. Reverting fails, changing nothing, when the previous file is missing or
 * is a link, or when the tool's folder does not exist.
 */
#include "tools/ToolPlacement.h"
#include "tools/ToolsFolder.h"

#include "support/TestFolders.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

void stage(const QString &folder, const QString &name, const QByteArray &content)
{
    writeFile(folder + name, content);
}

FolderHandle openFolder(const QString &path)
{
    // Wraps a raw directory descriptor, since placeStagedTool takes descriptors rather than paths.
    // O_DIRECTORY makes the open fail on anything but a folder.
    return FolderHandle(::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

} // namespace

TEST(ToolPlacement, PlacingKeepsTheFormerToolAsPreviousAndRevertingTwiceReturnsToTheStart)
{
    TestFolders world;
    const ToolsFolder folder(world.root() + QStringLiteral("tools"));
    FolderHandle tools = folder.open(true);
    ASSERT_TRUE(tools.valid());
    const QString staging = world.root() + QStringLiteral("tools/.staging/");
    ASSERT_TRUE(QDir().mkpath(staging));
    const FolderHandle stagingFd = openFolder(staging);

    QString reason;
    stage(staging, QStringLiteral("new"), "first");
    // The first placement has nothing to keep, so no .previous appears.
    ASSERT_TRUE(placeStagedTool(stagingFd.fd(), QStringLiteral("new"), tools.fd(), QStringLiteral("yt-dlp"), &reason)) << reason.toStdString();
    EXPECT_EQ(readFile(folder.extractorPath()), "first");
    EXPECT_FALSE(QFile::exists(folder.extractorPath() + QStringLiteral(".previous")));

    stage(staging, QStringLiteral("new"), "second");
    ASSERT_TRUE(placeStagedTool(stagingFd.fd(), QStringLiteral("new"), tools.fd(), QStringLiteral("yt-dlp"), &reason));
    EXPECT_EQ(readFile(folder.extractorPath()), "second");
    EXPECT_EQ(readFile(folder.extractorPath() + QStringLiteral(".previous")), "first");
    // No intermediate .previous.new is left behind after the former tool is moved aside.
    EXPECT_FALSE(QFile::exists(folder.extractorPath() + QStringLiteral(".previous.new")));

    // Reverting swaps current and previous, so two reverts return to the state after the second
    // placement.
    EXPECT_TRUE(revertManagedTool(folder, ManagedTool::Extractor).ok());
    EXPECT_EQ(readFile(folder.extractorPath()), "first");
    EXPECT_EQ(readFile(folder.extractorPath() + QStringLiteral(".previous")), "second");
    EXPECT_TRUE(revertManagedTool(folder, ManagedTool::Extractor).ok());
    EXPECT_EQ(readFile(folder.extractorPath()), "second");
    EXPECT_EQ(readFile(folder.extractorPath() + QStringLiteral(".previous")), "first");
}

TEST(ToolPlacement, RevertWithoutAnOwnPreviousFileChangesNothing)
{
    TestFolders world;
    const ToolsFolder folder(world.root() + QStringLiteral("tools"));
    ASSERT_TRUE(folder.open(true).valid());
    // The runtime lives in its own runtime/ folder, which is not there yet, so its revert fails at
    // the folder step.
    EXPECT_EQ(revertManagedTool(folder, ManagedTool::Runtime).failure, ToolFailure::Folder) << "no runtime folder";

    writeFile(folder.extractorPath(), "current");
    const ToolOutcome nothing = revertManagedTool(folder, ManagedTool::Extractor);
    EXPECT_EQ(nothing.failure, ToolFailure::Revert);
    EXPECT_TRUE(nothing.reason.contains(QStringLiteral("no previous")));

    writeFile(world.root() + QStringLiteral("planted"), "planted");
    // A .previous that links to a file outside the folder is refused, and the current tool stays
    // untouched.
    ASSERT_TRUE(QFile::link(world.root() + QStringLiteral("planted"), folder.extractorPath() + QStringLiteral(".previous")));
    EXPECT_EQ(revertManagedTool(folder, ManagedTool::Extractor).failure, ToolFailure::Revert);
    EXPECT_EQ(readFile(folder.extractorPath()), "current");
}
