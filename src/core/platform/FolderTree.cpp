/*
 * Deletes folder trees through folder descriptors without following symbolic links, and clears
 * leftover "_MEI" folders from a temporary folder. deleteFolderTree checks the top path itself,
 * then hands an open descriptor to deleteEntriesBelow. That function recurses into each sub-folder
 * by descriptor and removes the sub-folder once it is empty. removeLeftoverMeiFolders calls
 * deleteFolderTree for each matching folder owned by the current user.
 */
#include "platform/FolderTree.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Works through descriptors opened without following links, so that nothing swapped into the
// tree while it is deleted can lead the deletion outside it.
void deleteEntriesBelow(int folderFd)
{
    // The listing gets its own copy of the descriptor because closedir closes the descriptor it
    // was given, while folderFd stays open for the caller and for the fstatat, openat and unlinkat
    // calls here.
    const int listFd = ::dup(folderFd);
    if (listFd < 0)
        return;
    DIR *listing = ::fdopendir(listFd);
    if (!listing) {
        ::close(listFd);
        return;
    }
    while (const dirent *entry = ::readdir(listing)) {
        const char *name = entry->d_name;
        if (name[0] == '.')
            continue; // ".", ".." and hidden entries
        struct stat status {};
        if (::fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // A sub-folder is emptied first because unlinkat with AT_REMOVEDIR only removes an empty
        // folder; a sub-folder that still holds hidden entries stays.
        if (S_ISDIR(status.st_mode)) {
            const int childFd = ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (childFd < 0)
                continue;
            deleteEntriesBelow(childFd);
            ::close(childFd);
            ::unlinkat(folderFd, name, AT_REMOVEDIR);
        } else {
            ::unlinkat(folderFd, name, 0);
        }
    }
    ::closedir(listing);
}

QByteArray withoutFinalSeparator(const QString &folder)
{
    QByteArray path = QFile::encodeName(folder);
    // Trailing slashes are stripped so that lstat examines the last component itself, since
    // "/tmp/link/" would resolve the link; a lone "/" is kept.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

} // namespace

bool deleteFolderTree(const QString &folder)
{
    const QByteArray path = withoutFinalSeparator(folder);
    if (path.isEmpty())
        return false;
    struct stat status {};
    // A folder that does not exist counts as already deleted.
    if (::lstat(path.constData(), &status) != 0)
        return errno == ENOENT;
    if (S_ISLNK(status.st_mode))
        return ::unlink(path.constData()) == 0;
    if (!S_ISDIR(status.st_mode))
        return false;

    const int folderFd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folderFd < 0)
        return false;
    deleteEntriesBelow(folderFd);
    ::close(folderFd);
    return ::rmdir(path.constData()) == 0;
}

void removeLeftoverMeiFolders(const QString &temporaryFolder)
{
    const QByteArray path = withoutFinalSeparator(temporaryFolder);
    DIR *listing = ::opendir(path.constData());
    if (!listing)
        return;
    const int folderFd = ::dirfd(listing);
    while (const dirent *entry = ::readdir(listing)) {
        if (std::strncmp(entry->d_name, "_MEI", 4) != 0)
            continue;
        struct stat status {};
        if (::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid())
            continue;
        deleteFolderTree(QFile::decodeName(path + '/' + entry->d_name));
    }
    ::closedir(listing);
}
