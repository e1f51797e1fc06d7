#pragma once

#include "sources/SiteAddresses.h"

#include <QString>

#include <optional>

// Links to a list of videos of the main service: https://www.youtube.com/playlist?list=ID, with
// or without "www.", or with the mobile host "m.". A watch link that also names a list is a link
// to its single video and not recognised here.

inline constexpr char16_t kPlaylistTag[] = u"PL";

// The list's id, or nullopt when the text is no playlist link.
std::optional<QString> recognizePlaylistLink(const QString &text);

// True for 2 to 64 characters of A-Z, a-z, 0-9, "-" and "_".
bool isPlaylistId(const QString &id);

// The list's canonical link on the service's web host.
QString playlistLink(const SiteAddresses &sites, const QString &playlistId);
