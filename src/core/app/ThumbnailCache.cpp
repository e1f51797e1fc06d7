#include "app/ThumbnailCache.h"

#include "history/Thumbnail.h"
#include "http/HTTPGet.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString cachedThumbnailPath(const AppFolders &folders, const QString &videoId)
{
    return folders.thumbnailFolder + videoId + QStringLiteral(".jpg");
}

void fetchThumbnailIfMissing(const AppFolders &folders, const SiteAddresses &sites, const QString &videoId,
                             bool maxresAvailable)
{
    const QString path = cachedThumbnailPath(folders, videoId);
    if (QFileInfo::exists(path) || videoId.isEmpty())
        return;
    if (!QDir().mkpath(folders.thumbnailFolder))
        return;
    bool fetched = false;
    {
        THTTPGet getter;
        getter.WaitThread = true;
        getter.UseCache = false;
        getter.FileName = path;
        getter.MaxSize = kThumbnailSizeLimit;
        getter.URL = sites.imageBase + QStringLiteral("/vi/") + encodeVideoId(videoId)
            + (maxresAvailable ? QStringLiteral("/maxresdefault.jpg") : QStringLiteral("/mqdefault.jpg"));
        getter.GetFile();
        fetched = getter.LastResult();
    }
    if (!fetched) {
        QFile::remove(path); // an error page must never stand as the video's thumbnail
        return;
    }
    if (!maxresAvailable)
        return;
    QByteArray jpeg;
    if (!readWholeFile(path, jpeg))
        return;
    if (const auto scaled = scalePictureIntoBox(jpeg, 320, 180, Qt::black)) {
        const QByteArray encoded = encodeJpeg(*scaled);
        if (!encoded.isEmpty())
            writeFileAtomically(path, encoded);
    }
}
