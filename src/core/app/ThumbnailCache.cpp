#include "app/ThumbnailCache.h"

#include "history/Thumbnail.h"
#include "history/ThumbnailFiles.h"
#include "http/HTTPGet.h"

#include <QFileInfo>
#include <QTemporaryFile>

QString cachedThumbnailPath(const AppFolders &folders, const QString &videoId)
{
    return thumbnailPathIn(folders.thumbnailFolder, videoId);
}

WriteResult fetchThumbnailIfMissing(const AppFolders &folders, const SiteAddresses &sites, const QString &videoId,
                                    bool maxresAvailable)
{
    const QString path = cachedThumbnailPath(folders, videoId);
    if (path.isEmpty() || QFileInfo::exists(path))
        return WriteResult::success(path);
    if (const WriteResult folder = makeFolderFor(path); !folder)
        return folder;

    // The download lands under a name no reader looks for; leftovers go with the unused thumbnails.
    QTemporaryFile part(folders.thumbnailFolder + QStringLiteral("~XXXXXX.part"));
    if (!part.open())
        return WriteResult::failure(path, part.errorString());
    part.close();
    bool fetched = false;
    {
        THTTPGet getter;
        getter.WaitThread = true;
        getter.UseCache = false;
        getter.FileName = part.fileName();
        getter.URL = sites.imageBase + QStringLiteral("/vi/") + encodeVideoId(videoId)
            + (maxresAvailable ? QStringLiteral("/maxresdefault.jpg") : QStringLiteral("/mqdefault.jpg"));
        getter.GetFile();
        fetched = getter.LastResult();
    }
    QByteArray jpeg;
    if (!fetched || !readWholeFile(part.fileName(), jpeg) || !isWholeJpeg(jpeg))
        return WriteResult::success(path); // an error page or a cut picture never stands as the thumbnail

    if (!maxresAvailable)
        return writeFileAtomically(path, jpeg);
    const std::optional<QImage> scaled = scalePictureIntoBox(jpeg, 320, 180, Qt::black);
    const QByteArray encoded = scaled ? encodeJpeg(*scaled) : QByteArray();
    if (encoded.isEmpty())
        return WriteResult::success(path);
    return writeFileAtomically(path, encoded);
}
