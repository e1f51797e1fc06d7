#pragma once

#include "platform/AppFolders.h"
#include "settings/LanguageFiles.h"

#include <QString>

#include <functional>

class QAction;
class QWidget;
class TFrmDestinationFolder;

// What the download folder command needs of the main window.
struct DownloadFolderCommandHost {
    QWidget *mainWindow = nullptr;
    // The menu item of the command: while a download is being assembled its file cannot move,
    // so the download window disables the item, and the open dialog's OK follows it.
    QAction *menuItem = nullptr;
    AppFolders folders;
    LanguageTexts texts;
    std::function<void(const QString &folder)> setDownloadFolder; // the main window's download folder
    std::function<void()> closed; // the dialog has closed, whatever its result
};

// "Change Download Folder...": settles the stored folder as the start does, opens the dialog on
// it and returns at once. When the user confirms, the choice becomes the download folder and a
// running download's file goes there. Returns the dialog, which frees itself when it closes; a
// second call while it is open brings it forward.
TFrmDestinationFolder *runDownloadFolderCommand(const DownloadFolderCommandHost &host);
