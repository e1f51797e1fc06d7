/*
 * Tests where the tools folder lies, how it is opened and which tools in it count as usable. It
 * also tests the saved record of installed versions. Opening with create makes the folder
 * owner-only and tightens an own looser folder. A folder that is a link or belongs to another user
 * is refused and left unchanged. Tools that are links, that sit under a linked folder, that are
 * not executable or that belong to another user are not usable. ToolsState keeps a current and a
 * previous entry per tool and reads back empty from an unreadable file.
 */
#include "tools/ToolsFolder.h"
#include "tools/ToolsState.h"

#include "support/ScopedEnvironment.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modeOf(const QString &path)
{
    struct stat status {};
    // lstat reports a link itself rather than its target, and the mask keeps the permission,
    // setuid, setgid and sticky bits.
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

void writeTool(const QString &path, mode_t mode = 0700)
{
    writeFile(path, "#!/bin/sh\necho 2025.10.22\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Drops the trailing separator that path() and runtimeFolder() end with. With the slash, lstat
// would resolve a link to a folder instead of reporting the link.
QString bare(const QString &folder)
{
    return folder.left(folder.size() - 1);
}

} // namespace

TEST(ToolsFolder, LiesBelowAnAbsoluteDataHomeAndOtherwiseBelowTheHomeFolder)
{
    {
        ScopedEnvironment data("XDG_DATA_HOME", "/srv/data");
        // An absolute XDG_DATA_HOME is used as the data home.
        EXPECT_EQ(ToolsFolder::forUser().path(), QStringLiteral("/srv/data/Quenfield/Vellora/tools/"));
    }
    // A relative or empty XDG_DATA_HOME is ignored, and the default below the home folder applies.
    for (const QByteArray &ignored : {QByteArray("relative/data"), QByteArray("")}) {
        ScopedEnvironment data("XDG_DATA_HOME", ignored);
        EXPECT_EQ(ToolsFolder::forUser().path(), QDir::homePath() + QStringLiteral("/.local/share/Quenfield/Vellora/tools/"));
    }
    const ToolsFolder folder(QStringLiteral("/x/tools"));
    // A path given without a trailing separator gets one, so /x/tools yields /x/tools/yt-dlp.
    EXPECT_EQ(folder.extractorPath(), QStringLiteral("/x/tools/yt-dlp"));
    EXPECT_EQ(folder.runtimeFolder(), QStringLiteral("/x/tools/runtime/"));
    EXPECT_EQ(folder.runtimePath(), QStringLiteral("/x/tools/runtime/deno"));
}

TEST(ToolsFolder, IsCreatedPrivateAndAnOwnLooseFolderIsTightened)
{
    TestFolders world;
    const ToolsFolder folder(world.root() + QStringLiteral("data/Quenfield/Vellora/tools"));
    // Opening without create does not make the folder, and fails while it is missing.
    EXPECT_FALSE(folder.open(false).valid());
    EXPECT_FALSE(QFileInfo::exists(folder.path()));
    QString reason;
    EXPECT_TRUE(folder.open(true, &reason).valid()) << reason.toStdString();
    // The folder is created owner-only, along with the missing parents below the root.
    EXPECT_EQ(modeOf(bare(folder.path())), 0700u);

    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    // An own folder loosened to 0755 is brought back to 0700 on the next open.
    EXPECT_TRUE(folder.open(true).valid());
    EXPECT_EQ(modeOf(bare(folder.path())), 0700u);
}

TEST(ToolsFolder, AFolderThatIsALinkIsRefusedAndLeftUnchanged)
{
    TestFolders world;
    const QString elsewhere = world.root() + QStringLiteral("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0755), 0);
    writeTool(elsewhere + QStringLiteral("/yt-dlp"));
    const ToolsFolder folder(world.root() + QStringLiteral("tools"));
    ASSERT_TRUE(QFile::link(elsewhere, bare(folder.path())));

    QString reason;
    EXPECT_FALSE(folder.open(true, &reason).valid());
    EXPECT_TRUE(reason.contains(QStringLiteral("link"))) << reason.toStdString();
    // The link's target keeps 0755, so opening did not tighten a folder reached through a link,
    // and its yt-dlp is not usable.
    EXPECT_EQ(modeOf(elsewhere), 0755u);
    EXPECT_FALSE(folder.extractorUsable());
}

TEST(ToolsFolder, AFolderOfAnotherUserIsRefusedAndLeftUnchanged)
{
    // Changing a folder's owner needs root, so this test runs only as root.
    SKIP_OR_FAIL_UNLESS(::getuid() == 0, "giving a folder to another user needs root");
    TestFolders world;
    const ToolsFolder folder(world.root() + QStringLiteral("tools"));
    ASSERT_TRUE(QDir().mkpath(folder.path()));
    writeTool(folder.extractorPath());
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    // The folder now belongs to user and group id 65534 instead of the test's user.
    ASSERT_EQ(::chown(QFile::encodeName(folder.path()).constData(), 65534, 65534), 0);

    QString reason;
    EXPECT_FALSE(folder.open(true, &reason).valid());
    EXPECT_TRUE(reason.contains(QStringLiteral("another user"))) << reason.toStdString();
    // The refused folder keeps its 0755, and its tool is not usable.
    EXPECT_EQ(modeOf(bare(folder.path())), 0755u);
    EXPECT_FALSE(folder.extractorUsable());
}

TEST(ToolsFolder, OnlyOwnRegularExecutableToolsAreUsable)
{
    TestFolders world;
    const ToolsFolder folder(world.root() + QStringLiteral("tools"));
    ASSERT_TRUE(folder.open(true).valid());
    EXPECT_FALSE(folder.extractorUsable());
    EXPECT_FALSE(folder.runtimeUsable());

    writeTool(folder.extractorPath(), 0600);
    EXPECT_FALSE(folder.extractorUsable()) << "not executable";
    ASSERT_EQ(::chmod(QFile::encodeName(folder.extractorPath()).constData(), 0700), 0);
    EXPECT_TRUE(folder.extractorUsable());

    const QString real = world.root() + QStringLiteral("deno-elsewhere");
    writeTool(real);
    ASSERT_TRUE(QDir().mkpath(folder.runtimeFolder()));
    // A link to an own executable file is still not usable.
    ASSERT_TRUE(QFile::link(real, folder.runtimePath()));
    EXPECT_FALSE(folder.runtimeUsable()) << "a link";
    ASSERT_TRUE(QFile::remove(folder.runtimePath()));
    writeTool(folder.runtimePath());
    EXPECT_TRUE(folder.runtimeUsable());

    // Changing a file's owner needs root, so this check runs only then.
    if (::getuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(folder.extractorPath()).constData(), 65534, 65534), 0);
        EXPECT_FALSE(folder.extractorUsable()) << "owned by another user";
    }
}

TEST(ToolsFolder, ALinkInPlaceOfTheRuntimeFolderHidesTheRuntime)
{
    TestFolders world;
    const ToolsFolder folder(world.root() + QStringLiteral("tools"));
    ASSERT_TRUE(folder.open(true).valid());
    const QString elsewhere = world.root() + QStringLiteral("runtime-elsewhere");
    writeTool(elsewhere + QStringLiteral("/deno"));
    // The runtime folder is a link to one holding an executable deno, which still leaves the
    // runtime unusable.
    ASSERT_TRUE(QFile::link(elsewhere, bare(folder.runtimeFolder())));
    EXPECT_FALSE(folder.runtimeUsable());
}

TEST(ToolsState, KeepsCurrentAndPreviousVersionsAcrossWritesAndSwaps)
{
    TestFolders world;
    const ToolsFolder folder(world.root() + QStringLiteral("tools"));
    ASSERT_TRUE(folder.open(true).valid());
    EXPECT_TRUE(ToolsState::read(folder).entry(ManagedTool::Extractor).current.isEmpty());

    const QDateTime when = QDateTime::fromString(QStringLiteral("2026-12-13T09:00:00Z"), Qt::ISODate);
    ToolsState state;
    // Installing twice shifts the first version into previous.
    state.installed(ManagedTool::Extractor, {QStringLiteral("2025.10.22"), QStringLiteral("aa"), when});
    state.installed(ManagedTool::Extractor, {QStringLiteral("2025.11.12"), QStringLiteral("bb"), when});
    state.installed(ManagedTool::Runtime, {QStringLiteral("2.5.6"), QStringLiteral("cc"), when});
    ASSERT_TRUE(state.write(folder).ok);

    ToolsState read = ToolsState::read(folder);
    EXPECT_EQ(read.entry(ManagedTool::Extractor).current.version, QStringLiteral("2025.11.12"));
    EXPECT_EQ(read.entry(ManagedTool::Extractor).previous.version, QStringLiteral("2025.10.22"));
    EXPECT_EQ(read.entry(ManagedTool::Extractor).current.installed, when);
    EXPECT_EQ(read.entry(ManagedTool::Runtime).current.sha256, QStringLiteral("cc"));
    EXPECT_TRUE(read.entry(ManagedTool::Runtime).previous.isEmpty());

    // swapped exchanges current and previous in the state held in memory.
    read.swapped(ManagedTool::Extractor);
    EXPECT_EQ(read.entry(ManagedTool::Extractor).current.version, QStringLiteral("2025.10.22"));

    // An unreadable state file reads as an empty state rather than an error.
    writeFile(folder.statePath(), "not json at all");
    EXPECT_TRUE(ToolsState::read(folder).entry(ManagedTool::Extractor).current.isEmpty());
}
