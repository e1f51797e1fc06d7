#pragma once

#include "playlist/PlaylistReader.h"
#include "queue/QueueItem.h"

#include <QList>

// The queue items of a list's checked entries: each with the chosen variant, all into the list's
// own subfolder of the download folder (ending with "/"), none into the history.
QList<QueueItem> playlistQueueItems(const Playlist &playlist, const QList<bool> &checked, const QString &variantLabel,
                                    const QString &downloadFolder);
