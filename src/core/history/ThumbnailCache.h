#pragma once

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "sources/SiteAddresses.h"

#include <QString>

// The analysis's thumbnail: thumbnail folder + id + ".jpg", or empty text for an id that may
// not name a file (it has no thumbnail to fetch, read or delete).
// A thumbnail is tens of kilobytes; a fetch of a longer one fails.
inline constexpr qint64 kThumbnailSizeLimit = 8 * 1024 * 1024;

QString cachedThumbnailPath(const AppFolders &folders, const QString &videoId);

// The maximum-resolution picture when the page offers one, otherwise the medium one.
QString thumbnailUrl(const SiteAddresses &sites, const QString &videoId, bool maxresAvailable);

// Puts a fetched picture in its place under the final name, only when it is complete and
// decodes: the maximum-resolution picture fitted to 320 x 180, the medium one as it came. The
// fetched file is gone afterwards in every case, so a truncated or foreign file never stands as
// a thumbnail. A picture that is not placed because it is unusable is no failure; a write that
// fails is returned with the system's reason, the old file left as it was.
WriteResult placeFetchedThumbnail(const QString &fetchedPath, const QString &finalPath, bool maxresAvailable);
