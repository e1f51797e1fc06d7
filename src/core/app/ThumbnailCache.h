#pragma once

#include "platform/AppFolders.h"
#include "sources/SiteAddresses.h"

#include <QString>

// The analysis's thumbnail: thumbnail folder + id + ".jpg". When it is not cached yet it is
// fetched (waiting in the event loop): the maximum-resolution picture, fitted to 320 x 180 and
// saved back, or the medium one as it comes. A failed fetch leaves no file behind.
// A thumbnail is tens of kilobytes; a longer answer is refused.
inline constexpr qint64 kThumbnailSizeLimit = 8 * 1024 * 1024;

QString cachedThumbnailPath(const AppFolders &folders, const QString &videoId);
void fetchThumbnailIfMissing(const AppFolders &folders, const SiteAddresses &sites, const QString &videoId,
                             bool maxresAvailable);
