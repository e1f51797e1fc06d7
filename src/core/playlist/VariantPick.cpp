/*
 * Matches a label to the catalogue's own spelling, then picks the row for that label or for the
 * first later catalogue label with the same container.
 */
#include "playlist/VariantPick.h"

namespace {

QString containerOf(const QString &label)
{
    // The first word is the container: " MP4 720p HD" gives "MP4".
    return label.trimmed().section(u' ', 0, 0);
}

} // namespace

QString catalogueLabel(const QString &label)
{
    // simplified also collapses inner blanks, so "  mp4  720p hd " still matches " MP4 720p HD".
    const QString wanted = label.simplified();
    for (const QString &known : catalogueLabels()) {
        if (known.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return known;
    }
    return {};
}

std::optional<FormatEntry> pickVariant(const QList<FormatEntry> &rows, const QString &label)
{
    const QString wanted = catalogueLabel(label);
    if (wanted.isEmpty())
        return std::nullopt;
    const QStringList labels = catalogueLabels();
    const QString container = containerOf(wanted);
    // The walk starts at the chosen label itself and moves toward the catalogue's end; the first
    // label that has a row wins.
    for (qsizetype i = labels.indexOf(wanted); i < labels.size(); ++i) {
        if (containerOf(labels.at(i)) != container)
            continue;
        for (const FormatEntry &row : rows) {
            if (row.label == labels.at(i))
                return row;
        }
    }
    return std::nullopt;
}
