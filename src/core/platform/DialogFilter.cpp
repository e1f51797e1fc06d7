/*
 * Splits the text at "|" and pairs each description with the pattern list after it, joining the
 * pairs with ";;".
 */
#include "platform/DialogFilter.h"

#include <QStringList>

QString dialogFilter(const QString &pipeFilter)
{
    const QStringList parts = pipeFilter.split(u'|');
    QStringList filters;
    // A trailing description with no pattern part is dropped; "Images|*.png;*.jpg" becomes "Images
    // (*.png *.jpg)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        const QString patterns = QString(parts.at(i + 1)).replace(u';', u' ').simplified();
        if (patterns.isEmpty())
            continue;
        filters.append(description.contains(u'(') ? description : description + QStringLiteral(" (") + patterns + u')');
    }
    return filters.join(QStringLiteral(";;"));
}
