#include "process/LineCutter.h"

void LineCutter::cut(const QString &piece)
{
    for (QChar c : piece) {
        if (stopRequested && stopRequested())
            return;
        if (onChar)
            onChar(c);
        if (c == u'\0')
            continue;
        if (c == u'\n' && afterCR_) {
            afterCR_ = false;
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            afterCR_ = c == u'\r';
            const QString line = std::exchange(current_, QString());
            if (onLine)
                onLine(line, otEntireLine);
            continue;
        }
        afterCR_ = false;
        current_ += c;
        if (current_.size() >= kMaxLineLength) {
            const QString line = std::exchange(current_, QString());
            if (onLine)
                onLine(line, otEntireLine);
        }
    }
    if (!current_.isEmpty() && onLine)
        onLine(current_, otBeginningOfLine);
}

void LineCutter::finish()
{
    if (current_.isEmpty())
        return;
    const QString line = std::exchange(current_, QString());
    if (onLine)
        onLine(line, otEntireLine);
}

QString LineCutter::takePending()
{
    afterCR_ = false;
    return std::exchange(current_, QString());
}
