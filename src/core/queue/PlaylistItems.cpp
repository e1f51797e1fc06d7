/*
 * Turns the checked entries of a playlist into new queue items that share one variant label and
 * one destination folder. Nothing is queued when the label does not resolve to a catalogue label.
 */
#include "queue/PlaylistItems.h"

#include "playlist/PlaylistFolder.h"
#include "playlist/VariantPick.h"

QList<QueueItem> playlistQueueItems(const Playlist &playlist, const QList<bool> &checked, const QString &variantLabel,
                                    const QString &downloadFolder)
{
    const QString label = catalogueLabel(variantLabel);
    // An unknown label yields an empty list rather than items that could not be downloaded.
    if (label.isEmpty())
        return {};
    const QString folder = downloadFolder + playlistFolderName(playlist.title, playlist.id) + u'/';
    QList<QueueItem> items;
    // Stops at the shorter of the two lists, so a short checked list leaves the remaining entries
    // unqueued.
    for (qsizetype i = 0; i < playlist.entries.size() && i < checked.size(); ++i) {
        if (!checked.at(i))
            continue;
        const PlaylistEntry &entry = playlist.entries.at(i);
        QueueItem item;
        item.itemId = QueueItem::newItemId();
        item.videoId = entry.videoId;
        item.title = entry.title;
        item.variantLabel = label;
        item.folder = folder;
        item.intoHistory = false;
        items.append(item);
    }
    return items;
}
