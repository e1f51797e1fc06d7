/*
 * Turns decoded pieces into lines through the callbacks: cut scans each piece once, reportComplete
 * hands the finished line to onLine and clears it, and afterCR_ carries a pending CR across calls
 * so that a CR LF split between two pieces ends only one line.
 */
#include "process/LineCutter.h"

namespace {

bool endsRun(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\0';
}

} // namespace

// Ordinary characters are taken as whole runs up to the next line end, NUL or length limit, so a
// line costs one copy instead of one append per character.
void LineCutter::cut(const QString &piece)
{
    const QChar *text = piece.constData();
    const qsizetype size = piece.size();
    qsizetype at = 0;
    while (at < size) {
        if (stopRequested && stopRequested())
            return;
        const QChar c = text[at];
        if (endsRun(c)) {
            if (onChar)
                onChar(c);
            ++at;
            if (c == u'\0')
                continue;
            // A NUL does not clear afterCR_, so CR NUL LF still counts as one line end; the pieces
            // "ab" CR and then LF "cd" report "ab" once, then "cd" as a beginning of line.
            if (c == u'\n' && afterCR_) {
                afterCR_ = false;
                continue;
            }
            afterCR_ = c == u'\r';
            reportComplete();
            continue;
        }
        afterCR_ = false;
        // The run stops where the line would reach kMaxLineLength: with 65530 characters pending,
        // at most 6 more are taken and the line is reported complete.
        const qsizetype limit = at + (kMaxLineLength - current_.size());
        qsizetype end = at + 1;
        while (end < size && end < limit && !endsRun(text[end]))
            ++end;
        if (onChar) {
            for (qsizetype i = at; i < end; ++i)
                onChar(text[i]);
        }
        if (current_.isEmpty())
            current_ = QString(text + at, end - at);
        else
            current_.append(text + at, end - at);
        at = end;
        if (current_.size() >= kMaxLineLength)
            reportComplete();
    }
    if (!current_.isEmpty() && onLine)
        onLine(current_, otBeginningOfLine);
}

void LineCutter::reportComplete()
{
    const QString line = std::exchange(current_, QString());
    if (onLine)
        onLine(line, otEntireLine);
}

void LineCutter::finish()
{
    if (!current_.isEmpty())
        reportComplete();
}

QString LineCutter::takePending()
{
    afterCR_ = false;
    return std::exchange(current_, QString());
}
