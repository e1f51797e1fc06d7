/*
 * Tests discovery of three roles: extractor, runtime and converter. A managed tools folder is
 * searched first and a folder standing for PATH is the fallback. Each found tool is run for its
 * version line, and the answers are cached in a file so an unchanged tool is not run again. Every
 * tool is a shell script that logs its own invocation path, so tests can count real runs.
 * ToolDiscovery::Start is asynchronous: the report arrives through OnFinished only once the event
 * loop runs, and discover waits for that.
 */
#include "tools/ToolDiscovery.h"

#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// A world with a managed tools folder and a folder standing for PATH, where every tool is a small
// script that notes each run in a log and prints its version line.
class DiscoveryWorld : public ::testing::Test {
protected:
    // Laid out as the tools folder below a data home of root + "data", so the command test finds
    // this same folder through XDG_DATA_HOME.
    QString toolsFolder() const { return world.root() + u"data/Quenfield/Vellora/tools/"_qs; }
    QString pathFolder() const { return world.root() + u"bin/"_qs; }
    QString runLog() const { return world.root() + u"runs.log"_qs; }

    void writeTool(const QString &path, const QByteArray &versionLine, const QByteArray &extra = {})
    {
        // "$0" is the path the script was started with, so each log line names which copy ran.
        // extra goes before the version echo, so it can delay or stop the answer.
        writeFile(path, "#!/bin/sh\necho \"$0\" >> '" + runLog().toUtf8() + "'\n" + extra + "echo '" + versionLine
                            + "'\n");
        // Owner-only read, write and execute, the mode a managed tool needs to be usable.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QStringList runs() const
    {
        return QString::fromUtf8(readFile(runLog())).split(u'\n', Qt::SkipEmptyParts);
    }

    DiscoveryPlaces places() const
    {
        // A fixed current day keeps tool ages stable, and 10000 ms is the time each tool gets to
        // print its version.
        return {toolsFolder(), pathFolder(), world.root() + u"config/ToolVersions.txt"_qs, QDate(2026, 1, 10), 10000};
    }

    std::optional<ToolsReport> discover(const DiscoveryPlaces &where)
    {
        ToolDiscovery discovery;
        std::optional<ToolsReport> report;
        discovery.OnFinished = [&report](ToolDiscovery *, const ToolsReport &found) { report = found; };
        discovery.Start(where);
        EXPECT_FALSE(report.has_value()); // nothing is reported from inside Start
        // ToolDiscovery lives in this stack frame, so the wait must end before returning. A report
        // still missing after 30 s comes back empty.
        EXPECT_TRUE(waitUntil([&] { return report.has_value(); }, 30000));
        return report;
    }

    TestFolders world;
};

TEST_F(DiscoveryWorld, FindsTheManagedExtractorFirstAndTheOthersOnThePath)
{
    writeTool(toolsFolder() + u"yt-dlp"_qs, "2025.12.01");
    writeTool(toolsFolder() + u"runtime/deno"_qs, "deno 2.4.0 (stable, release, x86_64-unknown-linux-gnu)");
    writeTool(pathFolder() + u"yt-dlp"_qs, "2023.03.04");
    writeTool(pathFolder() + u"node"_qs, "v18.19.0");
    writeTool(pathFolder() + u"ffmpeg"_qs, "ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024");

    std::optional<ToolsReport> report = discover(places());
    ASSERT_TRUE(report);
    // The managed yt-dlp wins over the older copy on the PATH. ageDays 40 is its version read as a
    // day, counted up to the fixed day in places().
    EXPECT_EQ(report->extractor.path, toolsFolder() + u"yt-dlp"_qs);
    EXPECT_TRUE(report->extractor.managed);
    EXPECT_EQ(report->extractor.version, u"2025.12.01"_qs);
    EXPECT_EQ(report->extractor.ageDays, 40);
    EXPECT_EQ(report->extractor.state, ToolState::Ok);
    EXPECT_EQ(report->runtime.path, toolsFolder() + u"runtime/deno"_qs);
    EXPECT_TRUE(report->runtime.managed);
    // Only the number is kept from deno's line; from ffmpeg's line, the word after "version" is
    // kept.
    EXPECT_EQ(report->runtime.version, u"2.4.0"_qs);
    EXPECT_EQ(report->converter.path, pathFolder() + u"ffmpeg"_qs);
    EXPECT_EQ(report->converter.version, u"5.1.6-0+deb12u1"_qs);

    // Without them, the system's tools: the old extractor and the too old node.
    QFile::remove(toolsFolder() + u"yt-dlp"_qs);
    QFile::remove(toolsFolder() + u"runtime/deno"_qs);
    report = discover(places());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->extractor.path, pathFolder() + u"yt-dlp"_qs);
    EXPECT_FALSE(report->extractor.managed);
    EXPECT_EQ(report->extractor.state, ToolState::Outdated);
    // With no deno anywhere, node on the PATH becomes the runtime. Its leading 'v' is dropped, and
    // 18 is reported as TooOld.
    EXPECT_EQ(report->runtime.program, u"node"_qs);
    EXPECT_EQ(report->runtime.version, u"18.19.0"_qs);
    EXPECT_EQ(report->runtime.state, ToolState::TooOld);
}

TEST_F(DiscoveryWorld, LinkedManagedToolsAndALinkedFolderAreIgnored)
{
    writeTool(pathFolder() + u"yt-dlp"_qs, "2023.03.04");
    writeTool(world.root() + u"elsewhere/yt-dlp"_qs, "2025.12.01");
    QDir().mkpath(toolsFolder());
    // The managed extractor is a link to a newer tool, yet the PATH copy is chosen, so a linked
    // tool in the tools folder is skipped.
    ASSERT_TRUE(QFile::link(world.root() + u"elsewhere/yt-dlp"_qs, toolsFolder() + u"yt-dlp"_qs));
    std::optional<ToolsReport> report = discover(places());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->extractor.path, pathFolder() + u"yt-dlp"_qs);

    DiscoveryPlaces linkedFolder = places();
    linkedFolder.toolsFolder = world.root() + u"linked-tools/"_qs;
    // Here the tools folder itself is a link to a folder holding a regular, newer yt-dlp, and it
    // is still skipped.
    ASSERT_TRUE(QFile::link(world.root() + u"elsewhere"_qs, world.root() + u"linked-tools"_qs));
    report = discover(linkedFolder);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->extractor.path, pathFolder() + u"yt-dlp"_qs);
    EXPECT_FALSE(report->extractor.managed);
}

TEST_F(DiscoveryWorld, UnchangedToolsAreNotRunAgain)
{
    writeTool(toolsFolder() + u"yt-dlp"_qs, "2025.12.01");
    writeTool(pathFolder() + u"deno"_qs, "deno 2.3.0 (stable)");
    writeTool(pathFolder() + u"ffmpeg"_qs, "ffmpeg version 6.0 Copyright");
    ASSERT_TRUE(discover(places()));
    // One run each for yt-dlp, deno and ffmpeg.
    EXPECT_EQ(runs().size(), 3);

    const std::optional<ToolsReport> again = discover(places());
    ASSERT_TRUE(again);
    EXPECT_EQ(runs().size(), 3); // every answer came from the cache
    EXPECT_EQ(again->extractor.version, u"2025.12.01"_qs);
    EXPECT_EQ(again->runtime.version, u"2.3.0"_qs);
    EXPECT_EQ(again->converter.version, u"6.0"_qs);

    // A replaced extractor (another size) is asked again; the others still are not.
    writeTool(toolsFolder() + u"yt-dlp"_qs, "2026.01.02.1");
    // The new version line is two characters longer, so the file size changes. Only yt-dlp is run
    // again, bringing the log to 4 lines.
    const std::optional<ToolsReport> updated = discover(places());
    ASSERT_TRUE(updated);
    ASSERT_EQ(runs().size(), 4);
    EXPECT_EQ(runs().last(), toolsFolder() + u"yt-dlp"_qs);
    EXPECT_EQ(updated->extractor.version, u"2026.01.02.1"_qs);
    // No temporary cache file is left beside the cache after it is rewritten.
    EXPECT_FALSE(QFileInfo::exists(places().cacheFile + u".tmp"_qs));
}

TEST_F(DiscoveryWorld, AToolThatDoesNotAnswerInTimeHasNoVersion)
{
    // exec replaces the shell with a 60 s sleep, so no version line is printed within the 300 ms
    // limit.
    writeTool(pathFolder() + u"yt-dlp"_qs, "2025.12.01", "exec sleep 60\n");
    DiscoveryPlaces where = places();
    where.versionLimitMs = 300;
    const std::optional<ToolsReport> report = discover(where);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->extractor.path, pathFolder() + u"yt-dlp"_qs);
    EXPECT_TRUE(report->extractor.version.isEmpty());
    // A tool without a version is treated as Outdated, and the options derived for it leave
    // manifest skipping off.
    EXPECT_EQ(report->extractor.state, ToolState::Outdated);
    EXPECT_EQ(report->extractorOptions().skipManifestsByExtractorArgs, false);
    // Nothing was remembered, so the next start asks again.
    EXPECT_FALSE(readFile(where.cacheFile).contains("yt-dlp"));
}

// vellora-tool finds the tools as the application does, with the tools folder below XDG_DATA_HOME.
TEST_F(DiscoveryWorld, TheToolCommandPrintsOneLinePerTool)
{
    writeTool(toolsFolder() + u"yt-dlp"_qs, QDate::currentDate().addDays(-3).toString(u"yyyy.MM.dd"_qs).toUtf8());
    writeTool(pathFolder() + u"node"_qs, "v18.19.0");
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_DATA_HOME"_qs, world.root() + u"data"_qs);
    // PATH holds only the test's bin folder, so no system ffmpeg or deno is found and the
    // converter is missing.
    environment.insert(u"PATH"_qs, pathFolder());
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral(VELLORA_TOOL), {u"tools"_qs});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QString version = QDate::currentDate().addDays(-3).toString(u"yyyy.MM.dd"_qs);
    // Each line is tab-separated: role, version, age in days, managed or the tool's path, and
    // state, with '-' for an unknown field. A version dated three days back gives age 3.
    EXPECT_EQ(lines, (QStringList{u"extractor\t"_qs + version + u"\t3\tmanaged\tok"_qs,
                                  u"runtime\t18.19.0\t-\t"_qs + pathFolder() + u"node\ttoo-old"_qs,
                                  u"converter\t-\t-\t-\tmissing"_qs}));
}

} // namespace
