/*
 * Tests how tool version lines become a report. parseExtractorVersion, runtimeVersionOf and
 * converterVersionOf read the raw text that each tool prints. assessTools then turns a FoundTools
 * set plus today's date into a state for each tool, the runtime it picks and the options passed to
 * the extractor. Every report is built against the fixed date kToday, so ages and date thresholds
 * come out the same on any run. The extractorOnly helper fills only the extractor slot, and each
 * table test adds the other tools it needs before calling assessTools.
 */
#include "tools/ToolsReport.h"
#include "tools/ToolVersions.h"

#include <gtest/gtest.h>

namespace {

// Fixed "today", so every age in days is counted from one date; for example, 2025.12.31 lies 10
// days before it.
const QDate kToday(2026, 1, 10);

TEST(ToolVersions, ExtractorVersionsAreDatesWithAnOptionalBuild)
{
    // Each row gives an input line, whether it parses and, if so, the expected date and build.
    // Month and day must be two digits and form a real calendar date (2025.02.30 fails).
    // Surrounding blanks and the newline are dropped, and any prefix or suffix makes the line
    // invalid.
    const struct {
        const char *text;
        bool valid;
        QDate date;
        int build;
    } cases[] = {
        {"2025.09.23", true, {2025, 9, 23}, 0},
        {"2025.09.23.1", true, {2025, 9, 23}, 1},
        {" 2023.03.04\n", true, {2023, 3, 4}, 0},
        {"2025.11.12.232816", true, {2025, 11, 12}, 232816},
        {"2025.02.30", false, {}, 0},
        {"2025.9.23", false, {}, 0},
        {"2025.09.23-nightly", false, {}, 0},
        {"yt-dlp 2025.09.23", false, {}, 0},
        {"", false, {}, 0},
    };
    for (const auto &c : cases) {
        // SCOPED_TRACE tags any failure with the input text, since one test runs every row.
        SCOPED_TRACE(c.text);
        const std::optional<ExtractorVersion> version = parseExtractorVersion(QString::fromLatin1(c.text));
        // ASSERT_EQ ends the whole test on a mismatch, so the dereferences below never touch an
        // empty optional.
        ASSERT_EQ(version.has_value(), c.valid);
        if (c.valid) {
            EXPECT_EQ(version->date, c.date);
            EXPECT_EQ(version->build, c.build);
        }
    }
    // A build number sorts after the plain date of the same day.
    EXPECT_TRUE(*parseExtractorVersion(u"2025.09.23"_qs) < *parseExtractorVersion(u"2025.09.23.1"_qs));
    EXPECT_EQ(extractorAgeDays(*parseExtractorVersion(u"2025.12.31"_qs), kToday), 10);
    // A release dated after kToday, as when the system clock is behind, counts as 0 days old
    // rather than a negative age.
    EXPECT_EQ(extractorAgeDays(*parseExtractorVersion(u"2026.02.01"_qs), kToday), 0); // a clock behind
}

TEST(ToolVersions, RuntimeAndConverterVersionLines)
{
    // The runtime version is the first dotted number on the line, with the leading "v" that node
    // prints allowed. Text with no version gives a null QVersionNumber.
    EXPECT_EQ(runtimeVersionOf(u"deno 2.3.1 (stable, release, x86_64-unknown-linux-gnu)"_qs), QVersionNumber(2, 3, 1));
    EXPECT_EQ(runtimeVersionOf(u"v22.11.0"_qs), QVersionNumber(22, 11, 0));
    EXPECT_EQ(runtimeVersionOf(u"v18.19.0"_qs), QVersionNumber(18, 19, 0));
    EXPECT_TRUE(runtimeVersionOf(u"command not found"_qs).isNull());
    // For a line in the "ffmpeg version X" form, the version is the word after it, with the
    // distribution suffix kept. Any other line comes back whole.
    EXPECT_EQ(converterVersionOf(u"ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024 the FFmpeg developers"_qs),
              u"5.1.6-0+deb12u1"_qs);
    EXPECT_EQ(converterVersionOf(u"something else"_qs), u"something else"_qs);
}

// Builds a FoundTools with only the extractor found. managed picks a path under the app's own tool
// folder instead of the system one, and sets extractorManaged to match.
FoundTools extractorOnly(const QString &versionLine, bool managed = false)
{
    FoundTools found;
    found.extractor = {managed ? u"/data/tools/yt-dlp"_qs : u"/usr/bin/yt-dlp"_qs, versionLine};
    found.extractorManaged = managed;
    return found;
}

TEST(ToolsReport, ExtractorStatesFollowItsAge)
{
    // The cutoff is 90 days. 2025.10.12 is 19 + 30 + 31 + 10 = 90 days before kToday and is still
    // Ok; one day earlier is Outdated. An extractor that runs but prints no date is Outdated with
    // age -1.
    const struct {
        const char *versionLine;
        ToolState state;
        int age;
    } cases[] = {
        {"2026.01.10", ToolState::Ok, 0},
        {"2025.10.12", ToolState::Ok, 90},
        {"2025.10.11", ToolState::Outdated, 91},
        {"2023.03.04", ToolState::Outdated, 1043},
        {"", ToolState::Outdated, -1}, // runs, but tells no release date
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.versionLine);
        const ToolsReport report = assessTools(extractorOnly(QString::fromLatin1(c.versionLine), true), kToday);
        EXPECT_EQ(report.extractor.state, c.state);
        EXPECT_EQ(report.extractor.ageDays, c.age);
        EXPECT_TRUE(report.extractor.managed);
        // extractorNeedsAttention is true for every state other than Ok.
        EXPECT_EQ(report.extractorNeedsAttention(), c.state != ToolState::Ok);
    }
    // With nothing found, all three tools report Missing.
    const ToolsReport none = assessTools({}, kToday);
    EXPECT_EQ(none.extractor.state, ToolState::Missing);
    EXPECT_EQ(none.runtime.state, ToolState::Missing);
    EXPECT_EQ(none.converter.state, ToolState::Missing);
    EXPECT_EQ(toolStateKey(ToolState::TooOld), u"too-old"_qs);
}

TEST(ToolsReport, RuntimeChoiceAndWhatTheExtractorIsTold)
{
    // The managed deno's path is what the managed flag is compared against below.
    const FoundTool managedDeno{u"/data/tools/runtime/deno"_qs, u"deno 2.5.0 (stable)"_qs};
    const FoundTool oldDeno{u"/usr/bin/deno"_qs, u"deno 2.2.9 (stable)"_qs};
    const FoundTool newDeno{u"/usr/bin/deno"_qs, u"deno 2.3.0 (stable)"_qs};
    const FoundTool node18{u"/usr/bin/node"_qs, u"v18.19.0"_qs};
    const FoundTool node22{u"/usr/bin/node"_qs, u"v22.0.0"_qs};
    // Each row sets which runtimes are found and the extractor's date. It then gives the expected
    // runtime (program, path, version, state), whether node is passed to the extractor, and
    // whether a warning is due. A managed deno wins, then deno on PATH from 2.3.0 up, then node.
    // If neither runtime is new enough, deno is the one named.
    const struct {
        const char *name;
        FoundTool managed, deno, node;
        const char *extractor;
        const char *program;
        QString path;
        const char *version;
        ToolState state;
        // True only when node is the chosen runtime and the extractor is dated 2025.11.12 or
        // later; with 2025.11.11 and node 22, no option is set.
        bool nodeOption;
        // A TooOld node draws a warning with a 2025.12.01 extractor but not with a 2023.03.04 one.
        // With no runtime at all, an undated extractor also gets no warning.
        bool warn;
    } cases[] = {
        {"managed deno first", managedDeno, newDeno, node22, "2025.12.01", "deno", managedDeno.path, "2.5.0",
         ToolState::Ok, false, false},
        {"deno on PATH", {}, newDeno, node22, "2025.12.01", "deno", newDeno.path, "2.3.0", ToolState::Ok, false, false},
        {"old deno passed over for node", {}, oldDeno, node22, "2025.12.01", "node", node22.path, "22.0.0",
         ToolState::Ok, true, false},
        {"node only, extractor knows the option", {}, {}, node22, "2025.11.12", "node", node22.path, "22.0.0",
         ToolState::Ok, true, false},
        {"node only, extractor before the option", {}, {}, node22, "2025.11.11", "node", node22.path, "22.0.0",
         ToolState::Ok, false, false},
        {"node too old", {}, {}, node18, "2025.12.01", "node", node18.path, "18.19.0", ToolState::TooOld, false, true},
        {"node too old, old extractor: shown, never warned", {}, {}, node18, "2023.03.04", "node", node18.path,
         "18.19.0", ToolState::TooOld, false, false},
        {"deno too old named first", {}, oldDeno, node18, "2025.12.01", "deno", oldDeno.path, "2.2.9",
         ToolState::TooOld, false, true},
        {"none", {}, {}, {}, "2025.12.01", "", QString(), "", ToolState::Missing, false, true},
        {"none, unknown extractor", {}, {}, {}, "", "", QString(), "", ToolState::Missing, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // extractorOnly leaves every runtime slot empty, so each row's own values decide the
        // outcome.
        FoundTools found = extractorOnly(QString::fromLatin1(c.extractor));
        found.managedDeno = c.managed;
        found.pathDeno = c.deno;
        found.pathNode = c.node;
        const ToolsReport report = assessTools(found, kToday);
        EXPECT_EQ(report.runtime.program, QString::fromLatin1(c.program));
        EXPECT_EQ(report.runtime.path, c.path);
        EXPECT_EQ(report.runtime.version, QString::fromLatin1(c.version));
        EXPECT_EQ(report.runtime.state, c.state);
        // managed is true only when the chosen runtime is the managed deno, compared by path.
        EXPECT_EQ(report.runtime.managed, c.path == managedDeno.path);
        EXPECT_EQ(report.extractorOptions().useNodeRuntime, c.nodeOption);
        EXPECT_EQ(report.runtimeNeedsAttention(), c.warn);
        // Installing a runtime is offered for every state other than Ok, even where no warning is
        // shown.
        EXPECT_EQ(report.runtimeInstallOffered(), c.state != ToolState::Ok);
    }
}

TEST(ToolsReport, ManifestOptionsFollowTheExtractorsVersion)
{
    // Skipping manifests through extractor arguments needs an extractor dated 2025.09.23 or later.
    // One day earlier, no date, or an unparsable line all leave it off.
    const struct {
        const char *version;
        bool extractorArgs;
    } cases[] = {
        {"2025.09.23", true}, {"2025.09.23.1", true}, {"2026.01.01", true},
        {"2025.09.22", false}, {"2023.03.04", false}, {"", false}, {"garbage", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        const ToolsReport report = assessTools(extractorOnly(QString::fromLatin1(c.version)), kToday);
        EXPECT_EQ(report.extractorOptions().skipManifestsByExtractorArgs, c.extractorArgs);
    }
}

TEST(ToolsReport, ConverterVersionIsItsFirstLine)
{
    FoundTools found;
    found.converter = {u"/usr/bin/ffmpeg"_qs, u"ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024"_qs};
    // Only the converter is found, so its program name and version both come from its one version
    // line.
    const ToolsReport report = assessTools(found, kToday);
    EXPECT_EQ(report.converter.program, u"ffmpeg"_qs);
    EXPECT_EQ(report.converter.version, u"5.1.6-0+deb12u1"_qs);
    EXPECT_EQ(report.converter.state, ToolState::Ok);
}

} // namespace
