#pragma once

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "sources/SiteAddresses.h"

#include <QString>

// The analysis's thumbnail: thumbnail folder + id + ".jpg" (empty for an id that may not name
// a file). When it is not cached yet it is fetched (waiting in the event loop) into a temporary
// file in the thumbnail folder: the maximum-resolution picture, fitted to 320 x 180, or the
// medium one as it comes. Only a complete picture that decodes takes the thumbnail's name; a
// failed or truncated fetch leaves no file behind. A failure to write is returned with the
// system's reason; a fetch that fails is no write failure.
QString cachedThumbnailPath(const AppFolders &folders, const QString &videoId);
WriteResult fetchThumbnailIfMissing(const AppFolders &folders, const SiteAddresses &sites, const QString &videoId,
                                    bool maxresAvailable);
