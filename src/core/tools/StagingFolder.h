#pragma once

#include "tools/FolderHandle.h"

#include <QString>

// A private folder (mode 0700, a fresh random name) inside the open tools folder, where a new
// tool is downloaded, checked and tested before it is moved into place on the same file system.
// Everything in it goes with it.
class StagingFolder {
public:
    StagingFolder() = default;
    ~StagingFolder();
    StagingFolder(const StagingFolder &) = delete;
    StagingFolder &operator=(const StagingFolder &) = delete;

    // toolsPath: the open tools folder's path, ending with "/". False with the system's reason
    // when the folder cannot be made.
    bool create(int toolsFd, const QString &toolsPath, QString *reason);

    int fd() const { return folder_.fd(); }
    // Its path, for the programs that check and test the files in it.
    QString path() const { return path_; }

    // Creates a new file in it for reading and writing (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600);
    // -1 with errno set when it cannot. The caller owns the descriptor.
    int createFile(const QString &name) const;

    void remove();

private:
    int toolsFd_ = -1;
    QString name_;
    QString path_;
    FolderHandle folder_;
};
