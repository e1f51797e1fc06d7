/*
 * Maps a video id to its thumbnail file; only non-empty ids of ASCII letters, digits, "-" and "_"
 * qualify, and any other id or an empty folder gives empty text.
 */
#include "history/ThumbnailFiles.h"

#include <algorithm>

bool isThumbnailSafeId(const QString &videoId)
{
    return !videoId.isEmpty() && std::all_of(videoId.begin(), videoId.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_';
    });
}

QString thumbnailFile(const QString &folder, const QString &videoId)
{
    if (folder.isEmpty() || !isThumbnailSafeId(videoId))
        return {};
    return folder + videoId + QStringLiteral(".jpg");
}
