#pragma once

#include "platform/AppFolders.h"

#include <QString>

// The drop-down's caption of a history title: one space and the title, cut to 50 characters
// with "..." when longer. The whole history's list trims the title first; the search results
// cut the title as stored.
QString historyCaption(const QString &title, bool trimFirst);

// A title as a list row may show it: control and text-direction characters become spaces, so an
// imported title cannot break or reorder the row, and text beyond maxChars is cut and followed
// by "...".
QString displaySafeText(const QString &text, qsizetype maxChars);

// At exit: thumbnails that no history line names are deleted; without any history the whole
// thumbnail folder goes. An unreadable history deletes nothing.
void removeUnusedThumbnails(const AppFolders &folders);
