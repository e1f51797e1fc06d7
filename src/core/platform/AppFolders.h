#pragma once

#include <QString>

// The folder values every part of the application works with. Each ends with "/". They are
// formed once at start and never change; forming them creates nothing.
struct AppFolders {
    QString applicationFolder;
    QString languagesFolder;
    QString temporaryFolder;
    QString cacheFolder;
    QString userDataFolder;
    QString thumbnailFolder;
    QString applicationThumbnailFolder;
    QString documentsFolder;
    // The queue's items keep their pieces here, one folder per item, across runs of the program.
    QString queueFolder;

    // The folders of the running program and the current user.
    static AppFolders fromSystem();

    // Everything formed from the given bases, as the system values are; tests use it.
    static AppFolders formed(const QString &applicationFolder, const QString &temporaryFolder,
                             const QString &cacheHome, const QString &configHome,
                             const QString &documentsFolder);
};

// Appends "/" unless the text already ends with one; an empty base stays empty.
QString withFinalSeparator(const QString &folder);

// Creates a folder that only the current user may enter (mode 0700), or checks that an existing
// one is a real folder, not a link, owned by the user, and tightens its mode. False when the
// folder cannot be trusted or made.
bool ensurePrivateFolder(const QString &folder);
