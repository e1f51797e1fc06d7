/*
 * Turns the version lines the tools print into values that can be compared: the extractor's dated
 * release, a runtime's dotted number and the converter's version word.
 */
#include "tools/ToolVersions.h"

#include <QRegularExpression>

std::optional<ExtractorVersion> parseExtractorVersion(const QString &text)
{
    // Only the whole trimmed text may match. A build of at most nine digits always fits in an int,
    // and an absent build is an empty capture that toInt turns into 0.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})\\.(\\d{2})\\.(\\d{2})(?:\\.(\\d{1,9}))?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // Digits that name no calendar day, such as 2025.02.30, give an invalid QDate and are refused.
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    return ExtractorVersion{date, match.captured(4).toInt()};
}

int extractorAgeDays(const ExtractorVersion &version, const QDate &today)
{
    // A release dated after today counts as 0 days old, not as a negative age.
    return int(qMax<qint64>(0, version.date.daysTo(today)));
}

bool extractorAtLeast(const QString &version, const QDate &since)
{
    const std::optional<ExtractorVersion> parsed = parseExtractorVersion(version);
    return parsed && parsed->date >= since;
}

QVersionNumber runtimeVersionOf(const QString &firstLine)
{
    // The number must open the line or follow whitespace or a "v", so "v22.11.0" gives 22.11.0.
    // With no match the capture is empty and the version is null.
    static const QRegularExpression number(QStringLiteral("(?:^|[\\sv])(\\d+(?:\\.\\d+)*)"));
    return QVersionNumber::fromString(number.match(firstLine).captured(1));
}

QString converterVersionOf(const QString &firstLine)
{
    static const QRegularExpression form(QStringLiteral("^\\S+ version (\\S+)"));
    const QRegularExpressionMatch match = form.match(firstLine);
    return match.hasMatch() ? match.captured(1) : firstLine.trimmed();
}
