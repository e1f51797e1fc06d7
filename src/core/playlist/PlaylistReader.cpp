/*
 * Parses the extractor's flat-listing JSON into a Playlist. The list's id and title are taken as
 * given. Each entry's id must pass isVideoId or the entry is dropped, and each duration becomes
 * whole seconds or -1.
 */
#include "playlist/PlaylistReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace {

// The listing gives a duration as a number of seconds, sometimes with a fraction; a missing,
// null, negative or absurd value is "unknown".
qint64 durationOf(const QJsonValue &value)
{
    // Strings, null and absent values are not doubles, so they all give -1.
    if (!value.isDouble())
        return -1;
    const double seconds = value.toDouble();
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e9)
        return -1;
    // llround rounds halves away from zero: 12.5 gives 13 and 12.4 gives 12; the 1e9 bound keeps
    // the result far inside qint64.
    return qint64(std::llround(seconds));
}

} // namespace

bool isVideoId(const QString &id)
{
    // Built once; the anchors make the whole id count, so a 10- or 12-character id fails.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{11}$"));
    return form.match(id).hasMatch();
}

std::optional<Playlist> readPlaylist(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // A missing or non-array "entries" gives nullopt, but an empty array gives a playlist with no
    // entries.
    if (!object.value(QLatin1String("entries")).isArray())
        return std::nullopt;
    Playlist playlist;
    playlist.id = object.value(QLatin1String("id")).toString();
    playlist.title = object.value(QLatin1String("title")).toString();
    const QJsonArray entries = object.value(QLatin1String("entries")).toArray();
    playlist.entries.reserve(entries.size());
    for (const QJsonValue &value : entries) {
        // A non-object entry becomes an empty object, whose empty id fails isVideoId, so it is
        // dropped.
        const QJsonObject entry = value.toObject();
        PlaylistEntry read{entry.value(QLatin1String("id")).toString(), entry.value(QLatin1String("title")).toString(),
                           durationOf(entry.value(QLatin1String("duration")))};
        if (isVideoId(read.videoId))
            playlist.entries.append(read);
    }
    return playlist;
}
