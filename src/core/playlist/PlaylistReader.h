#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One video of a list as the extractor's flat listing names it.
struct PlaylistEntry {
    QString videoId;
    QString title;        // may be empty
    qint64 duration = -1; // seconds; -1 when the listing gives none

    friend bool operator==(const PlaylistEntry &, const PlaylistEntry &) = default;
};

struct Playlist {
    QString id;
    QString title;
    QList<PlaylistEntry> entries;
};

// True for the service's 11 characters of A-Z, a-z, 0-9, "-" and "_".
bool isVideoId(const QString &id);

// Reads the extractor's flat listing of a list (one JSON object with "title" and "entries").
// Entries whose id is no video id are dropped; nullopt when the text is no such object.
std::optional<Playlist> readPlaylist(const QByteArray &json);
