/*
 * Builds a video's cached thumbnail path and its download address, and moves a fetched picture
 * into the cache. placeFetchedThumbnail runs placeDecodable and then deletes the fetched file
 * whatever the outcome. placeDecodable decodes the whole picture once into a 320 x 180 box and
 * stores either that fit, re-encoded, or the original bytes.
 */
#include "history/ThumbnailCache.h"

#include "history/Thumbnail.h"
#include "history/ThumbnailFiles.h"

#include <QFile>

QString cachedThumbnailPath(const AppFolders &folders, const QString &videoId)
{
    return thumbnailFile(folders.thumbnailFolder, videoId);
}

QString thumbnailUrl(const SiteAddresses &sites, const QString &videoId, bool maxresAvailable)
{
    return sites.imageBase + QStringLiteral("/vi/") + encodeVideoId(videoId)
        + (maxresAvailable ? QStringLiteral("/maxresdefault.jpg") : QStringLiteral("/mqdefault.jpg"));
}

namespace {

WriteResult placeDecodable(const QString &fetchedPath, const QString &finalPath, bool maxresAvailable)
{
    QByteArray jpeg;
    // An empty final path or an unreadable fetched file places nothing and counts as success.
    if (finalPath.isEmpty() || !readWholeFile(fetchedPath, jpeg))
        return WriteResult::success(finalPath);
    const std::optional<QImage> scaled = scalePictureIntoBox(jpeg, 320, 180, Qt::black, PictureEnd::MustBeWhole);
    if (!scaled)
        return WriteResult::success(finalPath);
    // The medium picture keeps its own bytes; the fit only proved it decodes whole.
    if (!maxresAvailable)
        return writeFileAtomically(finalPath, jpeg);
    const QByteArray encoded = encodeJpeg(*scaled);
    if (encoded.isEmpty())
        return WriteResult::success(finalPath);
    return writeFileAtomically(finalPath, encoded);
}

} // namespace

WriteResult placeFetchedThumbnail(const QString &fetchedPath, const QString &finalPath, bool maxresAvailable)
{
    const WriteResult placed = placeDecodable(fetchedPath, finalPath, maxresAvailable);
    QFile::remove(fetchedPath);
    return placed;
}
