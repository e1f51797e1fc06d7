/*
 * Builds the cache path and the download address of a video thumbnail, and moves a freshly fetched
 * picture into the cache only if it decodes.
 */
#include "app/ThumbnailCache.h"

#include "history/Thumbnail.h"
#include "platform/AtomicFile.h"

#include <QFile>

QString cachedThumbnailPath(const AppFolders &folders, const QString &videoId)
{
    return folders.thumbnailFolder + videoId + QStringLiteral(".jpg");
}

QString thumbnailUrl(const SiteAddresses &sites, const QString &videoId, bool maxresAvailable)
{
    return sites.imageBase + QStringLiteral("/vi/") + encodeVideoId(videoId)
        + (maxresAvailable ? QStringLiteral("/maxresdefault.jpg") : QStringLiteral("/mqdefault.jpg"));
}

bool placeFetchedThumbnail(const QString &fetchedPath, const QString &finalPath, bool maxresAvailable)
{
    QByteArray jpeg;
    bool placed = false;
    if (readWholeFile(fetchedPath, jpeg)) {
        // Scaling also serves as the decode test; a medium picture that fails to scale is dropped
        // even though only a maximum-resolution picture uses the scaled result.
        if (const auto scaled = scalePictureIntoBox(jpeg, 320, 180, Qt::black)) {
            if (maxresAvailable) {
                const QByteArray encoded = encodeJpeg(*scaled);
                placed = !encoded.isEmpty() && writeFileAtomically(finalPath, encoded);
            } else {
                // QFile::rename does not overwrite an existing file, so an older thumbnail is
                // removed first.
                QFile::remove(finalPath);
                placed = QFile::rename(fetchedPath, finalPath);
            }
        }
    }
    // After a successful rename nothing remains at fetchedPath, so this removal only matters on
    // the other paths.
    QFile::remove(fetchedPath);
    return placed;
}
