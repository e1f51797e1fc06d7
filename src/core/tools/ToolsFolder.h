#pragma once

#include "tools/FolderHandle.h"

#include <QString>

// Vellora's own copies of the extractor and its JavaScript runtime live in one private folder
// below the user's data home:
//   yt-dlp, yt-dlp.previous, runtime/deno, runtime/deno.previous and the state file.
// The folder must be a real folder owned by the user; one that is a link or belongs to someone
// else is refused and never changed. A tool in it counts only when it is a regular executable
// file owned by the user, reached without following a link.
class ToolsFolder {
public:
    // path: the folder, with or without its final "/".
    explicit ToolsFolder(const QString &path);

    // $XDG_DATA_HOME/Quenfield/Vellora/tools/, where XDG_DATA_HOME counts only when it is an
    // absolute path; ~/.local/share stands in otherwise.
    static ToolsFolder forUser();
    static QString userDataHome();

    const QString &path() const { return path_; } // ends with "/"
    QString extractorPath() const;                 // path() + "yt-dlp"
    QString runtimeFolder() const;                 // path() + "runtime/", the one folder put first on PATH
    QString runtimePath() const;                   // runtimeFolder() + "deno"
    QString statePath() const;                     // path() + "state.json"

    static inline const QString kExtractorName = QStringLiteral("yt-dlp");
    static inline const QString kRuntimeFolderName = QStringLiteral("runtime");
    static inline const QString kRuntimeName = QStringLiteral("deno");
    static inline const QString kPreviousSuffix = QStringLiteral(".previous");
    static inline const QString kStateName = QStringLiteral("state.json");

    // Whether the managed extractor / runtime is there and may be run. Cheap (a few stat calls),
    // never creates or changes anything.
    bool extractorUsable() const;
    bool runtimeUsable() const;

    // Opens the tools folder as a descriptor (O_DIRECTORY|O_NOFOLLOW). With create, a missing
    // folder and its parents are made, the folder itself with mode 0700, and an own folder of a
    // looser mode is tightened through the descriptor. An invalid handle and the reason when the
    // folder is missing, a link, not a folder, or owned by another user.
    FolderHandle open(bool create, QString *reason = nullptr) const;

    // The same for the runtime folder inside an open tools folder.
    static FolderHandle openRuntimeFolder(int toolsFd, bool create, QString *reason = nullptr);

    // Whether NAME inside the open folder is a regular file owned by the user with its owner's
    // execute bit, not a link.
    static bool usableToolAt(int folderFd, const QString &name);

private:
    QString path_;
};
