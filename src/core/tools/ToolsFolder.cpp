/*
 * Finds the per-user tools folder and opens it, and its runtime subfolder, as descriptors that
 * refuse links and folders owned by another user. open() reaches the parent by path, then hands
 * the last step to openOwnFolderAt, which checks the opened descriptor itself. The usability
 * checks open without creating anything and stat the tool without following a link, so what is
 * judged is the entry really in the folder.
 */
#include "tools/ToolsFolder.h"

#include "platform/AppFolders.h"
#include "platform/ChildSpawn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

void setReason(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
}

// Opens the folder NAME inside an open folder without following a link, making it with mode
// 0700 first when asked, and accepts it only when the user owns it.
FolderHandle openOwnFolderAt(int parentFd, const QByteArray &name, const QString &shown, bool create, QString *reason)
{
    // EEXIST is accepted because an existing entry still has to pass the open and owner tests
    // below.
    if (create && ::mkdirat(parentFd, name.constData(), 0700) != 0 && errno != EEXIST) {
        setReason(reason, QStringLiteral("cannot create %1: %2").arg(shown, systemErrorMessage(errno)));
        return {};
    }
    FolderHandle folder(::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
        // errno is saved at once, since building the messages may change it.
        const int error = errno;
        // O_NOFOLLOW makes a final link fail with ELOOP, and O_DIRECTORY makes a plain file fail
        // with ENOTDIR.
        if (error == ELOOP || error == ENOTDIR)
            setReason(reason, QStringLiteral("%1 is a link or not a folder; it is left as it is").arg(shown));
        else
            setReason(reason, QStringLiteral("cannot open %1: %2").arg(shown, systemErrorMessage(error)));
        return {};
    }
    struct stat status {};
    // The owner is read from the open descriptor, so the folder checked is the one handed back.
    if (::fstat(folder.fd(), &status) != 0 || status.st_uid != ::getuid()) {
        setReason(reason, QStringLiteral("%1 belongs to another user; it is left as it is").arg(shown));
        return {};
    }
    // Our own folder with a looser mode is tightened through the descriptor, never by name.
    if (create && (status.st_mode & 077) != 0 && ::fchmod(folder.fd(), 0700) != 0) {
        setReason(reason, QStringLiteral("cannot make %1 private: %2").arg(shown, systemErrorMessage(errno)));
        return {};
    }
    return folder;
}

} // namespace

// The stored path always ends in a separator, so the getters below append names directly.
ToolsFolder::ToolsFolder(const QString &path) : path_(withFinalSeparator(path)) {}

QString ToolsFolder::userDataHome()
{
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return withFinalSeparator(configured);
    return QDir::homePath() + QStringLiteral("/.local/share/");
}

ToolsFolder ToolsFolder::forUser()
{
    return ToolsFolder(userDataHome() + QStringLiteral("Quenfield/Vellora/tools/"));
}

QString ToolsFolder::extractorPath() const
{
    return path_ + kExtractorName;
}

QString ToolsFolder::runtimeFolder() const
{
    return path_ + kRuntimeFolderName + u'/';
}

QString ToolsFolder::runtimePath() const
{
    return runtimeFolder() + kRuntimeName;
}

QString ToolsFolder::statePath() const
{
    return path_ + kStateName;
}

FolderHandle ToolsFolder::open(bool create, QString *reason) const
{
    // Trailing slashes are dropped so that QFileInfo takes the tools folder as the name and its
    // parent as the path, e.g. ".../Vellora/tools/" gives parent ".../Vellora" and name "tools".
    // The size test keeps a lone "/".
    QString bare = path_;
    while (bare.size() > 1 && bare.endsWith(u'/'))
        bare.chop(1);
    const QFileInfo info(bare);
    const QString parent = info.path();
    // Only the parents are made by path. The tools folder itself is made by mkdirat with mode
    // 0700.
    if (create && !QDir().mkpath(parent)) {
        setReason(reason, QStringLiteral("cannot create %1").arg(parent));
        return {};
    }
    // The parent is opened by path without O_NOFOLLOW. Only the last component is held to the
    // no-link, own-user rules.
    FolderHandle parentFolder(::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parentFolder.valid()) {
        setReason(reason, QStringLiteral("cannot open %1: %2").arg(parent, systemErrorMessage(errno)));
        return {};
    }
    return openOwnFolderAt(parentFolder.fd(), QFile::encodeName(info.fileName()), bare, create, reason);
}

FolderHandle ToolsFolder::openRuntimeFolder(int toolsFd, bool create, QString *reason)
{
    return openOwnFolderAt(toolsFd, QFile::encodeName(kRuntimeFolderName), kRuntimeFolderName, create, reason);
}

bool ToolsFolder::usableToolAt(int folderFd, const QString &name)
{
    struct stat status {};
    // AT_SYMLINK_NOFOLLOW makes a link describe itself, and it then fails the S_ISREG test.
    if (::fstatat(folderFd, QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return S_ISREG(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & S_IXUSR) != 0;
}

bool ToolsFolder::extractorUsable() const
{
    const FolderHandle folder = open(false);
    return folder.valid() && usableToolAt(folder.fd(), kExtractorName);
}

bool ToolsFolder::runtimeUsable() const
{
    const FolderHandle folder = open(false);
    if (!folder.valid())
        return false;
    const FolderHandle runtime = openRuntimeFolder(folder.fd(), false);
    return runtime.valid() && usableToolAt(runtime.fd(), kRuntimeName);
}
