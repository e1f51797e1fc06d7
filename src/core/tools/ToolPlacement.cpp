/*
 * Installs, keeps and rolls back tool files inside an already open folder, working through folder
 * descriptors and never through a final symbolic link. placeStagedTool moves a staged file into
 * place and keeps the old one as the previous copy. swapWithPrevious exchanges the two.
 * revertManagedTool opens the extractor's or runtime's folder, swaps the files and records the
 * swap in the tools state. The helpers return false with a text reason, which revertManagedTool
 * turns into a failed ToolOutcome.
 */
#include "tools/ToolPlacement.h"

#include "platform/ChildSpawn.h"
#include "tools/ToolsFolder.h"

#include <QFile>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Converts to the local 8-bit file-name encoding, the bytes that the *at system calls take.
QByteArray encoded(const QString &name)
{
    return QFile::encodeName(name);
}

// Stores the text only when the caller asked for a reason, and returns false so that callers can
// write return fail(...).
bool fail(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
    return false;
}

bool ownRegularFileAt(int folderFd, const QByteArray &name)
{
    struct stat status {};
    // With AT_SYMLINK_NOFOLLOW a symbolic link is not a regular file, and the file must belong to
    // this process's real user id.
    return ::fstatat(folderFd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)
           && status.st_uid == ::getuid();
}

} // namespace

bool placeStagedTool(int stagingFd, const QString &stagedName, int folderFd, const QString &name, QString *reason)
{
    const QByteArray current = encoded(name);
    const QByteArray previous = encoded(name + ToolsFolder::kPreviousSuffix);
    const QByteArray newPrevious = encoded(name + ToolsFolder::kPreviousSuffix + QStringLiteral(".new"));
    struct stat status {};
    // A current file is kept only when one exists; on a first install the staged file simply takes
    // the name.
    if (::fstatat(folderFd, current.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        ::unlinkat(folderFd, newPrevious.constData(), 0);
        // A leftover .new link would make linkat fail, so it is removed first. Linking rather than
        // renaming keeps NAME pointing at the working file throughout.
        if (::linkat(folderFd, current.constData(), folderFd, newPrevious.constData(), 0) != 0)
            return fail(reason, QStringLiteral("cannot keep the current %1: %2").arg(name, systemErrorMessage(errno)));
        if (::renameat(folderFd, newPrevious.constData(), folderFd, previous.constData()) != 0) {
            // errno is saved because the cleanup unlinkat below may overwrite it.
            const int error = errno;
            ::unlinkat(folderFd, newPrevious.constData(), 0);
            return fail(reason, QStringLiteral("cannot keep the current %1: %2").arg(name, systemErrorMessage(error)));
        }
    }
    // This rename replaces NAME in one step; it needs the staging and tool folders on one file
    // system.
    if (::renameat(stagingFd, encoded(stagedName).constData(), folderFd, current.constData()) != 0)
        return fail(reason, QStringLiteral("cannot put the new %1 in place: %2").arg(name, systemErrorMessage(errno)));
    ::fsync(folderFd);
    return true;
}

bool swapWithPrevious(int folderFd, const QString &name, QString *reason)
{
    const QByteArray current = encoded(name);
    const QByteArray previous = encoded(name + ToolsFolder::kPreviousSuffix);
    // Both names are checked first, so a missing file gives a clear reason rather than a bare
    // rename error.
    if (!ownRegularFileAt(folderFd, previous))
        return fail(reason, QStringLiteral("there is no previous %1 to go back to").arg(name));
    if (!ownRegularFileAt(folderFd, current))
        return fail(reason, QStringLiteral("there is no current %1 to swap").arg(name));
    if (::renameat2(folderFd, current.constData(), folderFd, previous.constData(), RENAME_EXCHANGE) != 0)
        return fail(reason, QStringLiteral("cannot swap %1 and its previous version: %2").arg(name, systemErrorMessage(errno)));
    ::fsync(folderFd);
    return true;
}

ToolOutcome revertManagedTool(const ToolsFolder &folder, ManagedTool tool)
{
    QString reason;
    FolderHandle tools = folder.open(false, &reason);
    if (!tools.valid())
        return ToolOutcome::failed(ToolFailure::Folder, reason);
    FolderHandle runtime;
    if (tool == ManagedTool::Runtime) {
        // The runtime lives in its own subfolder, opened relative to the tools folder's
        // descriptor.
        runtime = ToolsFolder::openRuntimeFolder(tools.fd(), false, &reason);
        if (!runtime.valid())
            return ToolOutcome::failed(ToolFailure::Folder, reason);
    }
    const int folderFd = tool == ManagedTool::Runtime ? runtime.fd() : tools.fd();
    const QString name = tool == ManagedTool::Runtime ? ToolsFolder::kRuntimeName : ToolsFolder::kExtractorName;
    if (!swapWithPrevious(folderFd, name, &reason))
        return ToolOutcome::failed(ToolFailure::Revert, reason);
    // The state is read again only after the files were swapped, so a failed swap leaves both the
    // files and the state untouched.
    ToolsState state = ToolsState::read(folder);
    state.swapped(tool);
    state.write(folder); // only a description: the files already are as wanted
    ToolOutcome outcome;
    outcome.version = state.entry(tool).current.version;
    return outcome;
}
