#pragma once

#include "history/HistoryStore.h"
#include "platform/AppFolders.h"

#include <QList>
#include <QString>
#include <QStringList>

// One row of the clean dialog: the entry's id, its trimmed title, and whether the user ticked it
// for removal.
struct CleanRow {
    QString videoId;
    QString title;
    bool checked = true;
};

// The clean dialog's rows for these entries: every one ticked, its title trimmed.
QList<CleanRow> cleanRowsFor(const QList<HistoryEntry> &entries);

// The history lines that remain after removing the ticked rows: the unticked ones in their order
// with their trimmed titles, exactly as adding them one by one from the last row up would leave
// them (a repeated id keeps its first line).
QStringList keptHistoryLines(const QList<CleanRow> &rows);

// Removes the ticked rows from the history and their thumbnails from both thumbnail folders.
// The kept lines replace the file in one step (no kept line: the file is deleted), so a crash
// leaves the old history or the new one. The thumbnail of the video on show stays; ids that
// cannot name a file delete nothing. False when the history could not be replaced; its thumbnails
// then stay as well.
bool cleanHistory(const AppFolders &folders, const QList<CleanRow> &rows, const QString &currentVideoId);
