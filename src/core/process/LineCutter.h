#pragma once

#include <QString>

#include <functional>

enum TOutputType { otEntireLine, otBeginningOfLine };

// A line that grows to this many characters without a line end is ended there, so that a child
// printing without line ends cannot make one line, or each report of it, grow without bound.
inline constexpr qsizetype kMaxLineLength = 64 * 1024;

// Cuts decoded console output into lines. A CR alone ends a line, so that progress displays
// which rewrite one console line arrive as a sequence of complete lines; an LF right after a
// CR (also across two pieces) belongs to that line end; NUL characters are dropped. After each
// piece the unfinished line, when not empty, is reported as the beginning of a line, with all
// of its text so far. A line reaching kMaxLineLength characters is reported complete at once.
class LineCutter {
public:
    std::function<void(const QString &line, TOutputType type)> onLine;
    std::function<void(QChar c)> onChar;
    std::function<bool()> stopRequested;

    void cut(const QString &piece);

    // At the end of a run: the unfinished line, if any, as a complete line.
    void finish();

    const QString &pending() const { return current_; }

    // Hands over the unfinished line and starts a new one.
    QString takePending();

private:
    void reportComplete();

    QString current_;
    bool afterCR_ = false;
};
