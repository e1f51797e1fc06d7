/*
 * Replays the extractor's output through one ProgressLineTracker, reset once for the whole input,
 * and after each line writes the tracker's state as one row, then the end row.
 */
#include "download/ProgressReport.h"

#include "download/ProgressLineTracker.h"

QStringList progressReport(const QByteArray &input, bool twoStream)
{
    QList<QByteArray> lines = input.split('\n');
    // An empty input splits into one empty line, which is dropped here, leaving only the end row.
    if (lines.last().isEmpty())
        lines.removeLast();
    ProgressLineTracker tracker;
    tracker.reset(twoStream);
    QStringList rows;
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const ProgressLineResult result = tracker.feed(QString::fromUtf8(line));
        rows << QString::number(tracker.barPosition()) + u'\t' + (result.displayed ? result.percentText : QString())
                    + u'\t' + (result.displayed ? result.sizeText : QString()) + u'\t' + tracker.partMarker() + u'\t'
                    + (tracker.completing() ? u'1' : u'0');
    }
    rows << QStringLiteral("end\t") + (tracker.endedWithError() ? QStringLiteral("error") : QStringLiteral("ok"));
    return rows;
}
