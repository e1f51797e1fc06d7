#pragma once

#include "settings/ConfigFile.h"

#include <QString>

#include <functional>

// True when a file can really be created, written and removed in the folder. Existence and
// mode bits say too little (access lists, read-only mounts, a full quota), so it tries.
bool folderAcceptsFiles(const QString &folder);

// A folder as the path bar shows it: without its final "/", except for the root itself.
QString folderForDisplay(const QString &folder);

// What confirming a folder in the download folder dialog came to.
struct DownloadFolderConfirmation {
    bool accepted = false;
    QString folder; // with its final "/"
};

// Confirms the folder the user chose: it is created with its missing parents when absent, must
// accept files (acceptsFiles tells), and is then stored as the download folder. A refused folder
// changes nothing.
DownloadFolderConfirmation confirmDownloadFolder(const QString &chosen, const ConfigFile &config,
                                                 const std::function<bool(const QString &folder)> &acceptsFiles
                                                 = folderAcceptsFiles);
