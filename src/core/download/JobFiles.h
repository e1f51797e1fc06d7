#pragma once

#include <QString>

#include <atomic>

// The files of a download job: the cache clean-up, the unique final name and the placement of a
// finished file that never replaces another.

// folder + name + extension when no file exists there, otherwise folder + name + " (n)" +
// extension for the smallest free n. The folder ends with "/".
QString uniqueFileName(const QString &folder, const QString &name, const QString &extension);

// The path's file name split into name and extension (".mp4"; empty without a dot).
QString fileExtension(const QString &fileName);
QString fileBaseName(const QString &fileName);

// The size of the file at the path; -1 when there is none.
qint64 fileSize(const QString &path);

// True for the final extensions of audio jobs: ".mp3", ".ogg", ".flac", ".m4a".
bool isAudioExtension(const QString &extension);

// Deletes every file of the cache folder except "*.tmp" files; folders stay.
void cleanCache(const QString &cacheFolder);

// A job's assembly folder is named kJobFolderPrefix + six random letters or digits and holds a
// marker file that says it is one.
inline const QString kJobFolderPrefix = QStringLiteral(".vellora-");
inline const QString kJobFolderMarker = QStringLiteral("vellora-job-folder");

// A private hidden folder for one job's assembly inside the download folder, with its marker;
// empty when it cannot be made.
QString makeJobFolder(const QString &downloadFolder);

// True when the entry of the download folder is a job folder left by this program: the exact
// name form, a folder of the user's own (not a link) with the marker file in it.
bool isLeftoverJobFolder(const QString &downloadFolder, const QString &entry);

// Removes the job folders left in a download folder by a crash or a kill, without following
// links. Folders of other programs, or of older versions without a marker, stay.
void removeLeftoverJobFolders(const QString &downloadFolder);

// Moves a finished file into a folder as name + extension without ever replacing an existing
// file: on the same file system by a rename that refuses to replace, otherwise by a copy into the
// staging folder followed by such a rename. When the name is taken, the next unique name is used.
// The file is synced to disk before its final rename and the folder after it. Returns the path
// the file got, or empty on failure (nothing is then left under a final name), with the system's
// reason in *reason ("File name too long", "No space left on device") when asked for. A raised
// stop flag ends a copy between two blocks; the partial copy is removed.
QString placeWithoutReplacing(const QString &source, const QString &folder, const QString &name,
                              const QString &extension, const QString &stagingFolder, QString *reason = nullptr,
                              const std::atomic<bool> *stop = nullptr);

// Renames without replacing an existing file; false (errno set) when the target exists or the
// rename is not possible.
bool renameNoReplace(const QString &source, const QString &target);
