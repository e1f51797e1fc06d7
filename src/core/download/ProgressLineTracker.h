#pragma once

#include <QString>

// Which stream of a job the progress lines are counting.
enum class ProgressPart { Single, Video, Audio };

// What one extractor output line changed on screen.
struct ProgressLineResult {
    ProgressPart part = ProgressPart::Single; // the part the line was counted in
    bool progressLine = false;   // contains "[download]" and "%"
    bool marqueeEnded = false;   // the first progress line turns the waiting animation into a bar
    bool displayed = false;      // the percentage was a valid whole number and the texts were shown
    QString percentText;         // what the line displayed ("100" for a running "100.0")
    QString sizeText;            // the total size with short unit names, or empty
    bool taskbarUpdate = false;  // the taskbar value follows the bar after this line
    bool partChanged = false;    // a two-stream job moved on to its audio part
    bool completingStarted = false;
};

// The extractor's "--newline" progress lines, read one at a time: the bar position, the
// percentage and size texts, the move from the video part to the audio part of a two-stream job,
// and, at the end, whether the run failed by its last line. It is fed complete lines only: a
// line still being written would count its final "100%" twice. Pure state, no window: the
// download window and the command-line tool feed it alike.
class ProgressLineTracker {
public:
    // A new run; a two-stream job counts its video part first.
    void reset(bool twoStream);

    ProgressLineResult feed(const QString &line);

    // The run's last line is the extractor's error message: it begins with "ERROR:". A line that
    // merely mentions an error, in a file name for instance, is none.
    bool endedWithError() const;

    int barPosition() const { return barPosition_; }
    bool marquee() const { return marquee_; }
    ProgressPart part() const { return part_; }
    QString partMarker() const;
    bool completing() const { return completing_; }
    const QString &lastLine() const { return lastLine_; }

private:
    bool twoStream_ = false;
    ProgressPart part_ = ProgressPart::Single;
    int barPosition_ = 0;
    bool marquee_ = true;
    bool completing_ = false;
    QString lastLine_;
};

// The percentage text of a progress line: between the first blank and the first "%" after it,
// trimmed; empty when there is no such pair.
QString progressPercentText(const QString &line, bool *found = nullptr);

// The whole percent of a percentage text (cut at its first "."), or -1 when it is not plain
// ASCII digits that fit a 32-bit integer.
qint64 wholePercent(const QString &percentText);

// The total size of a progress line with the extractor's IEC unit names shortened.
QString progressSizeText(const QString &line);
