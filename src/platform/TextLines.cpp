/*
 * Splits text into lines at any of the three line-break forms.
 */
#include "platform/TextLines.h"

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // A final break adds no empty line: "a\n" gives ["a"], "\n\n" gives ["", ""], and empty text
    // gives an empty list.
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}
