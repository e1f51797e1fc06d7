#pragma once

#include "options/DownloadOptions.h"
#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "settings/LanguageFiles.h"

#include <functional>

class QWidget;
class TFrmDownloadOptions;

// The download options of this user as they are stored now, checked against the browsers found
// in the home folder.
DownloadOptions currentDownloadOptions(const AppFolders &folders);

// What the download options command needs of the main window.
struct DownloadOptionsCommandHost {
    QWidget *mainWindow = nullptr;
    AppFolders folders;
    LanguageTexts texts;
    QString homeFolder; // where the browsers' profiles are looked for
    std::function<void(const WriteResult &failure)> writeFailed;
    std::function<void()> closed; // the window has closed, whatever its result
};

// "Download options...": opens the window on the stored options and returns at once; OK stores
// the choice. Returns the window, which frees itself when it closes; a second call while it is
// open brings it forward.
TFrmDownloadOptions *runDownloadOptionsCommand(const DownloadOptionsCommandHost &host);
