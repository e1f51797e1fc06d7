/*
 * Turns the extractor's progress lines into bar, text and part state. Call reset before a job's
 * first line. feed then splits each line with progressPercentText, wholePercent and
 * progressSizeText, and the fields carry the state from one line to the next. The part only moves
 * forward, from video to audio and then to completing.
 */
#include "download/ProgressLineTracker.h"

#include "platform/TextLines.h"

#include <limits>

namespace {

const QString kDownloadTag = QStringLiteral("[download]");

} // namespace

QString progressPercentText(const QString &line, bool *found)
{
    // Text before the first blank is skipped: for "[download]  45.3% of 10.00MiB" the slice from
    // that blank to "%" is "  45.3", trimmed to "45.3".
    const qsizetype blank = line.indexOf(u' ');
    const qsizetype percent = blank < 0 ? -1 : line.indexOf(u'%', blank);
    if (found)
        *found = percent >= 0;
    if (percent < 0)
        return {};
    return trimControlAndBlank(line.mid(blank, percent - blank));
}

qint64 wholePercent(const QString &percentText)
{
    // Only the part before the first dot counts, so "45.3" gives 45 and "100.0" gives 100; ".5"
    // and "" leave no digits and give -1.
    const qsizetype dot = percentText.indexOf(u'.');
    const QString digits = dot < 0 ? percentText : percentText.left(dot);
    if (digits.isEmpty())
        return -1;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<qint32>::max())
            return -1;
    }
    return value;
}

QString progressSizeText(const QString &line)
{
    const qsizetype of = line.indexOf(QLatin1String("of"));
    if (of < 0)
        return {};
    const qsizetype from = of + 2;
    // The size ends at "in" when one follows "of", otherwise at "at": "of 10.00MiB at 1.2MiB/s"
    // gives "10.00MiB", and the unit table then turns it into "10.00 MB".
    qsizetype end = line.indexOf(QLatin1String("in"), from);
    if (end < 0)
        end = line.indexOf(QLatin1String("at"), from);
    if (end < 0)
        return {};
    QString size = trimControlAndBlank(line.mid(from, end - from));
    static const char *const kUnits[][2] = {{"KiB", " KB"}, {"MiB", " MB"}, {"GiB", " GB"}, {"TiB", " TB"},
                                            {"PiB", " PB"}, {"EiB", " EB"}, {"ZiB", " ZB"}, {"YiB", " YB"}};
    for (const auto &unit : kUnits)
        size.replace(QLatin1String(unit[0]), QLatin1String(unit[1]));
    return size;
}

void ProgressLineTracker::reset(bool twoStream)
{
    twoStream_ = twoStream;
    part_ = twoStream ? ProgressPart::Video : ProgressPart::Single;
    barPosition_ = 0;
    marquee_ = true;
    completing_ = false;
    lastLine_.clear();
}

QString ProgressLineTracker::partMarker() const
{
    switch (part_) {
    case ProgressPart::Video:
        return QStringLiteral("(1/2)");
    case ProgressPart::Audio:
        return QStringLiteral("(2/2)");
    case ProgressPart::Single:
        break;
    }
    return {};
}

ProgressLineResult ProgressLineTracker::feed(const QString &line)
{
    ProgressLineResult result;
    // The part is read before this line can switch it, so the video part's closing "100%" is still
    // reported as video.
    result.part = part_;
    // Kept for every line, progress or not, so endedWithError looks at the run's very last line.
    lastLine_ = line;
    if (!line.contains(kDownloadTag) || !line.contains(u'%'))
        return result;
    result.progressLine = true;
    if (marquee_) {
        marquee_ = false;
        result.marqueeEnded = true;
    }
    bool found = false;
    const QString rawPercent = progressPercentText(line, &found);
    if (!found)
        return result;

    const qint64 whole = wholePercent(rawPercent);
    if (whole >= 0) {
        barPosition_ = int(qMin<qint64>(whole, 100));
        result.displayed = true;
        result.percentText = rawPercent.contains(QLatin1String("100.0")) ? QStringLiteral("100") : rawPercent;
        result.sizeText = progressSizeText(line);
        // A valid line clears completing before the two-stream check below, so a final "100" line
        // both shows its texts and starts completing.
        completing_ = false;
    }
    result.taskbarUpdate = true;

    // Each stream's own last line says exactly "100"; a running "100.0" does not end a part.
    if (rawPercent == QLatin1String("100") && twoStream_) {
        if (part_ == ProgressPart::Video) {
            barPosition_ = 0;
            part_ = ProgressPart::Audio;
            result.partChanged = true;
        } else {
            completing_ = true;
            result.completingStarted = true;
        }
    }
    return result;
}

bool ProgressLineTracker::endedWithError() const
{
    return lastLine_.startsWith(QLatin1String("ERROR:"));
}
