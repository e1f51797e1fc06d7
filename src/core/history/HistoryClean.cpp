/*
 * Builds the clean dialog's rows from history entries and turns the unticked rows back into
 * history lines. It then replaces the history file and, only after that succeeds, deletes the
 * thumbnails of the ticked rows. The kept lines are built with HistoryStore::addLine, so they
 * follow the same newest-first rules as adding.
 */
#include "history/HistoryClean.h"

#include "history/ThumbnailFiles.h"
#include "platform/TextLines.h"

#include <QFile>
#include <QFileInfo>

QList<CleanRow> cleanRowsFor(const QList<HistoryEntry> &entries)
{
    QList<CleanRow> rows;
    for (const HistoryEntry &entry : entries)
        rows.append({entry.id, trimControlAndBlank(entry.title), true});
    return rows;
}

QStringList keptHistoryLines(const QList<CleanRow> &rows)
{
    QStringList lines;
    // addLine prepends, so walking up from the last row restores the rows' order: rows A, B, C
    // give [C], then [B, C], then [A, B, C].
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        if (!rows.at(i).checked)
            HistoryStore::addLine(lines, rows.at(i).videoId, rows.at(i).title);
    }
    return lines;
}

bool cleanHistory(const AppFolders &folders, const QList<CleanRow> &rows, const QString &currentVideoId)
{
    const HistoryStore store(folders);
    const QStringList kept = keptHistoryLines(rows);
    // When nothing is kept, the file is deleted instead of written empty; a file that is already
    // missing counts as replaced.
    const bool replaced = kept.isEmpty() ? !QFileInfo::exists(store.path()) || QFile::remove(store.path())
                                         : store.replaceLines(kept);
    // While the old history stands, its thumbnails stay with it.
    if (!replaced)
        return false;
    for (const CleanRow &row : rows) {
        // Unticked rows keep their thumbnails, and so does the video on show; an empty current id
        // spares none.
        if (!row.checked || (!currentVideoId.isEmpty() && row.videoId == currentVideoId))
            continue;
        for (const QString &folder : {folders.thumbnailFolder, folders.applicationThumbnailFolder}) {
            const QString file = thumbnailFile(folder, row.videoId);
            // A failed removal is ignored, because the history has already been replaced by this
            // point.
            if (!file.isEmpty())
                QFile::remove(file);
        }
    }
    return true;
}
