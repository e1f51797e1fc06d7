/*
 * Collects the piece paths that the extractor names in its output lines, then renames the first
 * two to the working names that assembly expects. reset must come first with the cache folder,
 * because feed keeps only paths directly inside it. nameForAssembly reads what feed gathered.
 */
#include "download/ExtractorPieces.h"

#include "download/JobFiles.h"

namespace {

const QString kDestination = QStringLiteral("[download] Destination: ");
const QString kAlreadyPrefix = QStringLiteral("[download] ");
const QString kAlreadySuffix = QStringLiteral(" has already been downloaded");

} // namespace

void ExtractorPieces::reset(const QString &cacheFolder)
{
    cacheFolder_ = cacheFolder;
    paths_.clear();
}

void ExtractorPieces::feed(const QString &line)
{
    QString path;
    if (line.startsWith(kDestination))
        path = line.mid(kDestination.size());
    else if (line.startsWith(kAlreadyPrefix) && line.endsWith(kAlreadySuffix))
        path = line.mid(kAlreadyPrefix.size(), line.size() - kAlreadyPrefix.size() - kAlreadySuffix.size());
    else
        return;
    // The name is what follows the cache folder. A line naming a subfolder, the folder itself, a
    // dot entry or a path already seen is dropped, so each piece counts once.
    const QString name = path.mid(cacheFolder_.size());
    if (cacheFolder_.isEmpty() || !path.startsWith(cacheFolder_) || name.isEmpty() || name.contains(u'/')
        || name == QLatin1String(".") || name == QLatin1String("..") || paths_.contains(path))
        return;
    paths_.append(path);
}

void ExtractorPieces::nameForAssembly(const QString &videoPath, const QString &audioPath) const
{
    const QString targets[] = {videoPath, audioPath};
    for (qsizetype i = 0; i < qMin<qsizetype>(paths_.size(), 2); ++i) {
        if (!targets[i].isEmpty() && paths_.at(i) != targets[i])
            renameNoReplace(paths_.at(i), targets[i]);
    }
}
