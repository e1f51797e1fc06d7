#pragma once

#include "platform/AppFolders.h"
#include "sources/SiteAddresses.h"

#include <QString>

// The analysis's thumbnail: thumbnail folder + id + ".jpg".
// A thumbnail is tens of kilobytes; a fetch of a longer one fails.
inline constexpr qint64 kThumbnailSizeLimit = 8 * 1024 * 1024;

QString cachedThumbnailPath(const AppFolders &folders, const QString &videoId);

// The maximum-resolution picture when the page offers one, otherwise the medium one.
QString thumbnailUrl(const SiteAddresses &sites, const QString &videoId, bool maxresAvailable);

// Puts a fetched picture in its place under the final name, only when it decodes: the
// maximum-resolution picture fitted to 320 x 180, the medium one as it came. The fetched file
// is gone afterwards in every case, so a truncated or foreign file never stands as a
// thumbnail.
bool placeFetchedThumbnail(const QString &fetchedPath, const QString &finalPath, bool maxresAvailable);
