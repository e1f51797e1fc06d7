#pragma once

#include <QString>

// Deletes everything below a folder and then the folder. Hidden entries (names beginning with
// ".") are left alone, and so is the folder that holds them. A symbolic link is removed as a
// link; its target is never touched. True when the folder is gone or never existed.
bool deleteFolderTree(const QString &folder);

// Removes the sub-folders of the temporary folder whose names begin with "_MEI" (exact case)
// that belong to the current user.
void removeLeftoverMeiFolders(const QString &temporaryFolder);
