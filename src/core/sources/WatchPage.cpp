/*
 * Builds the address a watch page is fetched from and random names for its temporary copy, then
 * turns a fetched copy into a WatchPageInfo by plain text search. The file's bytes are decoded and
 * split into lines. Each text field then comes from the first line where its marker yields
 * non-empty text. The title is entity-decoded, and each of the two flags is true when any line
 * contains its text.
 */
#include "sources/WatchPage.h"

#include "platform/AtomicFile.h"
#include "platform/TextLines.h"
#include "settings/IniDocument.h"

#include <QRandomGenerator>

#include <functional>

namespace {

// The text after the marker up to the terminator, or to the end of the line without one.
QString cutAfter(const QString &line, const QString &marker, const QString &terminator)
{
    const qsizetype at = line.indexOf(marker);
    if (at < 0)
        return {};
    const qsizetype start = at + marker.size();
    const qsizetype end = line.indexOf(terminator, start);
    // Without a terminator the rest of the line is taken.
    return end < 0 ? line.mid(start) : line.mid(start, end - start);
}

QString firstValue(const QStringList &lines, const std::function<QString(const QString &)> &cut)
{
    for (const QString &line : lines) {
        // An empty cut means either that the marker is missing or that nothing stands before the
        // terminator. Either way the search moves on to the next line.
        const QString value = cut(line);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

} // namespace

QString decodeTitleEntities(QString title)
{
    // "&amp;" goes first, so "&amp;quot;" becomes "&quot;" and then a double quote. Two levels of
    // escaping are undone for these.
    title.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    title.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    title.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    return title;
}

WatchPageInfo parseWatchPage(const QStringList &lines, const QString &videoId)
{
    const QString terminator = QStringLiteral("\">");
    WatchPageInfo info;
    const QString title = firstValue(lines, [&](const QString &line) {
        return cutAfter(line, QStringLiteral("<meta name=\"title\" content=\""), terminator);
    });
    info.title = title.isEmpty() ? QString() : decodeTitleEntities(title);

    const QString quality = QStringLiteral("\"qualityLabel\":\"4320p60");
    const QString maxres = videoId + QStringLiteral("/maxresdefault.jpg");
    for (const QString &line : lines) {
        // The flags accumulate over every line and stay true once set. The thumbnail test needs a
        // non-empty id, since an empty one would match any "/maxresdefault.jpg".
        info.has4320p60 = info.has4320p60 || line.contains(quality);
        info.maxresThumbnail = info.maxresThumbnail || (!videoId.isEmpty() && line.contains(maxres));
    }

    info.length = firstValue(lines, [](const QString &line) {
        const QString details = QStringLiteral("\"videoDetails\":{");
        const QString seconds = QStringLiteral("\"lengthSeconds\":\"");
        // "lengthSeconds" counts only after "videoDetails":{ on the same line. Unlike cutAfter, a
        // missing closing quote gives an empty value and the search moves on.
        const qsizetype detailsAt = line.indexOf(details);
        if (detailsAt < 0)
            return QString();
        const qsizetype secondsAt = line.indexOf(seconds, detailsAt + details.size());
        if (secondsAt < 0)
            return QString();
        const qsizetype start = secondsAt + seconds.size();
        const qsizetype end = line.indexOf(u'"', start);
        return end < 0 ? QString() : line.mid(start, end - start);
    });
    info.views = firstValue(lines, [&](const QString &line) {
        return cutAfter(line, QStringLiteral("<meta itemprop=\"interactionCount\" content=\""), terminator);
    });
    info.date = firstValue(lines, [&](const QString &line) {
        return cutAfter(line, QStringLiteral("<meta itemprop=\"datePublished\" content=\""), terminator);
    });
    return info;
}

QString temporaryPageName()
{
    QString name = QStringLiteral("~");
    for (int i = 0; i < 6; ++i)
        name += QChar(char16_t(u'0' + QRandomGenerator::global()->bounded(10)));
    return name + QStringLiteral(".tmp");
}

QString watchPageAddress(const SiteAddresses &sites, const QString &videoId)
{
    // The encoded id appears twice: as the v= value and again as an extra yt= parameter.
    return watchUrl(sites, videoId) + QStringLiteral("&yt=") + encodeVideoId(videoId);
}

WatchPageInfo readWatchPageCopy(const QString &path, const QString &videoId)
{
    QByteArray bytes;
    // An unreadable copy yields a default WatchPageInfo, with empty texts and false flags.
    if (!readWholeFile(path, bytes))
        return {};
    return parseWatchPage(splitLines(IniDocument::decode(bytes)), videoId);
}
