/*
 * Splits console and title text into lines and trims its edges; both functions walk the text by
 * index over UTF-16 code units.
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
        // The LF after a CR is skipped, so "a\r\nb" gives "a" and "b" rather than an empty line
        // between them.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Nothing follows a final line end, so "a\n" gives only "a", and empty text gives an empty
    // list.
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QString trimControlAndBlank(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}
