/*
 * Reads format ids out of the extractor's listing lines. findFormat walks the lines, skips the
 * table's rule and compares each id that formatIdOf accepts, while probeFormats produces those
 * lines by running the extractor.
 */
#include "formats/FormatProbe.h"

#include "process/ConsoleRuns.h"
#include "process/ToolCommands.h"
#include "sources/LinkRecognition.h"

QString formatIdOf(const QString &line)
{
    const qsizetype blank = line.indexOf(u' ');
    if (blank < 0)
        return {};
    // A line that begins with a blank gives an empty id, which findFormat never matches.
    const QString id = trimControlAndBlank(line.left(blank));
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || u == u'.' || u == u'_' || u == u'-';
        if (!allowed)
            return {};
    }
    return id;
}

bool isRuleLine(const QString &line)
{
    return line.contains(QStringLiteral("----------------------"));
}

QString findFormat(const QStringList &lines, const QString &formatId)
{
    for (const QString &line : lines) {
        if (isRuleLine(line))
            continue;
        const QString id = formatIdOf(line);
        // This way an empty wanted id finds nothing.
        if (!id.isEmpty() && id == formatId)
            return formatId;
    }
    return {};
}

QStringList probeFormats(const QString &extractorPath, const SiteAddresses &sites, const QString &videoId)
{
    return EjecutarConsola(probeCommandLine(extractorPath, watchUrl(sites, videoId)), kProbeOutputLimit);
}
