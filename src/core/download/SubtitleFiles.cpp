/*
 * Lists the cache folder's entries by name and keeps those the anchored pattern matches that are
 * regular files, not links, and whose resolved location is the folder itself.
 */
#include "download/SubtitleFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QList<std::pair<QString, QString>> fetchedSubtitleFiles(const QString &cacheFolder)
{
    static const QRegularExpression name(QStringLiteral("\\ASubtitles\\.([A-Za-z0-9_-]+)\\.srt\\z"));
    QList<std::pair<QString, QString>> found;
    const QDir folder(cacheFolder);
    const QString canonicalFolder = folder.canonicalPath();
    // An empty canonical path means the folder does not exist, and nothing is listed.
    if (canonicalFolder.isEmpty())
        return found;
    const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QRegularExpressionMatch match = name.match(entry.fileName());
        if (!match.hasMatch() || entry.isSymLink() || !entry.isFile())
            continue;
        if (QFileInfo(entry.canonicalFilePath()).absolutePath() != canonicalFolder)
            continue;
        // The first capture is the language: "Subtitles.es.srt" gives "es".
        found.append({match.captured(1), entry.absoluteFilePath()});
    }
    return found;
}
