/*
 * Formats video facts for display: a length, a grouped view count and a file extension taken from
 * a media address.
 */
#include "app/VideoInfoText.h"

QString durationText(qint64 seconds)
{
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    const qint64 s = seconds < 0 ? -seconds : seconds;
    const qint64 hours = s / 3600;
    const qint64 minutes = (s % 3600) / 60;
    const qint64 rest = s % 60;
    // 3725 seconds gives 1 hour, 2 minutes and 5 seconds, shown as "1:02:05". 125 seconds gives
    // "2:05", with only the seconds zero-padded.
    const QString mm = QStringLiteral("%1").arg(minutes, 2, 10, QChar(u'0'));
    const QString ss = QStringLiteral("%1").arg(rest, 2, 10, QChar(u'0'));
    if (hours != 0)
        return sign + QString::number(hours) + u':' + mm + u':' + ss;
    return sign + QString::number(minutes) + u':' + ss;
}

QString viewCountText(const QString &digits)
{
    const qsizetype n = digits.size();
    if (n < 4)
        return digits;
    QString grouped = digits;
    // Commas are inserted from the right. Each later insertion lands at a lower index, so the
    // positions computed from n stay valid. For "1234567" (n = 7) the first comma goes at index 4
    // and the second at index 1, giving "1,234,567".
    for (int group = 1; group <= 3 && n > group * 3; ++group)
        grouped.insert(n - group * 3, u',');
    return grouped;
}

QString mediaExtension(const QString &mediaUrl)
{
    const qsizetype question = mediaUrl.indexOf(u'?');
    const QString path = question < 0 ? mediaUrl : mediaUrl.left(question);
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    const QString extension = path.mid(dot);
    // For "a/b.mp4?x=1" the extension is ".mp4". A dot followed by ":" or "\\" yields an empty
    // string.
    if (extension.contains(u':') || extension.contains(u'\\'))
        return {};
    return extension;
}
