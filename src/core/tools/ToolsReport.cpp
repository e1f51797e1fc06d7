/*
 * Judges the raw discovery results. The extractor is judged by release age, a runtime by a minimum
 * version in a fixed order of preference, and the converter only by being present. The report then
 * decides which extractor options to pass and whether to warn about the runtime, both by the
 * extractor's release date.
 */
#include "tools/ToolsReport.h"

#include "tools/ToolVersions.h"

#include <QFileInfo>

namespace {

ToolStatus judgeExtractor(const FoundTool &tool, bool managed, const QDate &today)
{
    ToolStatus status;
    // A missing extractor keeps the default status: empty program and path, age -1 and Missing.
    if (!tool.found())
        return status;
    status.program = QStringLiteral("yt-dlp");
    status.path = tool.path;
    status.managed = managed;
    // A file that gives no release date cannot be shown to be current.
    status.state = ToolState::Outdated;
    if (const std::optional<ExtractorVersion> version = parseExtractorVersion(tool.versionLine)) {
        status.version = tool.versionLine.trimmed();
        status.ageDays = extractorAgeDays(*version, today);
        // Example: a release 100 days old is over the 90-day limit and stays Outdated, while one
        // exactly 90 days old is Ok.
        if (status.ageDays <= kExtractorOutdatedAfterDays)
            status.state = ToolState::Ok;
    }
    return status;
}

ToolStatus runtimeStatus(const FoundTool &tool, const QString &program, bool managed, const QVersionNumber &usableFrom)
{
    ToolStatus status;
    status.program = program;
    status.path = tool.path;
    status.managed = managed;
    const QVersionNumber version = runtimeVersionOf(tool.versionLine);
    // A line with no number gives a null version, which shows as an empty version and is judged
    // TooOld.
    status.version = version.isNull() ? QString() : version.toString();
    status.state = !version.isNull() && version >= usableFrom ? ToolState::Ok : ToolState::TooOld;
    return status;
}

ToolStatus chooseRuntime(const FoundTools &found)
{
    // Candidates are added in order of preference (managed deno, deno on PATH, node on PATH), and
    // the first one that is Ok wins.
    QList<ToolStatus> candidates;
    if (found.managedDeno.found())
        candidates.append(runtimeStatus(found.managedDeno, QStringLiteral("deno"), true, kDenoUsableFrom));
    if (found.pathDeno.found())
        candidates.append(runtimeStatus(found.pathDeno, QStringLiteral("deno"), false, kDenoUsableFrom));
    if (found.pathNode.found())
        candidates.append(runtimeStatus(found.pathNode, QStringLiteral("node"), false, kNodeUsableFrom));
    for (const ToolStatus &candidate : candidates) {
        if (candidate.state == ToolState::Ok)
            return candidate;
    }
    // None is usable: the first one found tells the user what is there and too old.
    return candidates.isEmpty() ? ToolStatus{} : candidates.first();
}

ToolStatus judgeConverter(const FoundTool &tool)
{
    ToolStatus status;
    if (!tool.found())
        return status;
    // The name shown is whatever the found file is called.
    status.program = QFileInfo(tool.path).fileName();
    status.path = tool.path;
    status.version = converterVersionOf(tool.versionLine);
    // Any converter that is found counts as Ok. Its version is only shown, never judged.
    status.state = ToolState::Ok;
    return status;
}

} // namespace

QString toolStateKey(ToolState state)
{
    switch (state) {
    case ToolState::Ok: return QStringLiteral("ok");
    case ToolState::Outdated: return QStringLiteral("outdated");
    case ToolState::TooOld: return QStringLiteral("too-old");
    case ToolState::Missing: break;
    }
    // Missing falls through to this return after the switch.
    return QStringLiteral("missing");
}

ExtractorOptions ToolsReport::extractorOptions() const
{
    ExtractorOptions options;
    // An unknown or unparsable extractor version turns both options off.
    options.skipManifestsByExtractorArgs = extractorAtLeast(extractor.version, kManifestSkipByExtractorArgsSince);
    // deno is the extractor's default; node must be named, and only extractors that know the
    // option may be given it.
    options.useNodeRuntime = runtime.state == ToolState::Ok && runtime.program == QLatin1String("node")
        && extractorAtLeast(extractor.version, kJsRuntimesOptionSince);
    return options;
}

bool ToolsReport::runtimeNeedsAttention() const
{
    // An extractor that is older or unknown gives no runtime warning, even when no runtime is
    // usable.
    return runtime.state != ToolState::Ok && extractorAtLeast(extractor.version, kJsRuntimesOptionSince);
}

ToolsReport assessTools(const FoundTools &found, const QDate &today)
{
    return {judgeExtractor(found.extractor, found.extractorManaged, today), chooseRuntime(found),
            judgeConverter(found.converter)};
}
