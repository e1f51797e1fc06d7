#pragma once

#include <QString>

// The name of the subfolder of the download folder that a list's videos go to: the list's title
// cleaned as file names are, or the list's id when nothing but blanks is left of the title.
QString playlistFolderName(const QString &title, const QString &playlistId);
