#include "formats/FormatProbe.h"

#include "process/ConsoleRuns.h"
#include "process/ToolCommands.h"
#include "sources/LinkRecognition.h"

QString formatIdOf(const QString &line)
{
    const qsizetype blank = line.indexOf(u' ');
    if (blank < 0)
        return {};
    return trimControlAndBlank(line.left(blank));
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
        if (!id.isEmpty() && id == formatId)
            return formatId;
    }
    return {};
}

QStringList probeFormats(const QString &extractorPath, const SiteAddresses &sites, const QString &videoId)
{
    return EjecutarConsola(probeCommandLine(extractorPath, watchUrl(sites, videoId)), kProbeOutputLimit);
}
