/*
 * Turns a judged tools report into the texts the interface shows: the rows of the tools window,
 * the one warning for the message strip and the version lines for the About box. All wording comes
 * through the caller's lookup, which fills a language key with its arguments.
 */
#include "tools/ToolsTexts.h"

#include "settings/LanguageKeys.h"

namespace {

const QString &stateKey(ToolState state)
{
    switch (state) {
    case ToolState::Ok: return Key::FrmTools_StateOk;
    case ToolState::Outdated: return Key::FrmTools_StateOutdated;
    case ToolState::TooOld: return Key::FrmTools_StateTooOld;
    case ToolState::Missing: break;
    }
    return Key::FrmTools_StateMissing;
}

ToolRowTexts rowOf(const QString &toolKey, const ToolStatus &tool, const ToolsTextLookup &text)
{
    ToolRowTexts row;
    row.tool = text(toolKey, {});
    // A tool that was not found shows only its role text, with no program in parentheses.
    if (!tool.program.isEmpty())
        row.tool += QStringLiteral(" (") + tool.program + u')';
    row.version = tool.version;
    // Only the extractor ever has an age of 0 or more, so only its row shows one.
    if (tool.ageDays >= 0)
        row.age = text(Key::FrmTools_AgeDays, {QString::number(tool.ageDays)});
    // A managed copy shows a fixed source text in place of its path.
    row.source = tool.managed ? text(Key::FrmTools_SourceManaged, {}) : tool.path;
    row.state = text(stateKey(tool.state), {});
    return row;
}

} // namespace

QList<ToolRowTexts> toolRows(const ToolsReport &report, const ToolsTextLookup &text)
{
    return {rowOf(Key::FrmTools_ToolExtractor, report.extractor, text),
            rowOf(Key::FrmTools_ToolRuntime, report.runtime, text),
            rowOf(Key::FrmTools_ToolConverter, report.converter, text)};
}

QString toolsWarning(const ToolsReport &report, const ToolsTextLookup &text)
{
    // This test must come first: a missing extractor also fails extractorNeedsAttention and would
    // otherwise get the outdated message.
    if (report.extractor.state == ToolState::Missing)
        return text(Key::MessagePanel_ExtractorMissing, {});
    // An Outdated extractor whose line gave no date has no version, so the text for an unknown
    // version fills the argument.
    if (report.extractorNeedsAttention())
        return text(Key::MessagePanel_ExtractorOutdated,
                    {report.extractor.version.isEmpty() ? text(Key::Str_FailureVersionUnknown, {})
                                                        : report.extractor.version});
    if (report.runtimeNeedsAttention())
        return text(Key::MessagePanel_RuntimeMissing, {});
    return {};
}

QStringList toolVersionLines(const ToolsReport &report)
{
    QStringList lines;
    for (const ToolStatus *tool : {&report.extractor, &report.runtime, &report.converter}) {
        // A missing tool has no program, and a runtime without a number has no version; both are
        // left out.
        if (!tool->program.isEmpty() && !tool->version.isEmpty())
            lines.append(tool->program + u' ' + tool->version);
    }
    return lines;
}
