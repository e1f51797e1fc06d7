/*
 * Checks download folders and confirms the user's choice. It tests a folder by creating, writing
 * and removing a real temporary file. It trims trailing slashes for display. Confirmation
 * normalizes, validates and creates the folder, and only then stores it.
 */
#include "settings/DownloadFolderChoice.h"

#include "platform/AppFolders.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool folderAcceptsFiles(const QString &folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    // The pattern ends with six X's, as mkostemp requires. It fills them in place to make a unique
    // name.
    const QByteArray pattern = QFile::encodeName(withFinalSeparator(folder) + QStringLiteral(".vellora-write-test-XXXXXX"));
    // A mutable copy, because mkostemp rewrites the name in its buffer.
    QByteArray path = pattern;
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const char probe = 'v';
    ssize_t written = -1;
    do {
        written = ::write(fd, &probe, 1);
    } while (written < 0 && errno == EINTR);
    const bool closed = ::close(fd) == 0;
    const bool removed = ::unlink(path.constData()) == 0;
    // The folder counts as accepting files only if the write, the close and the removal all
    // succeeded.
    return written == 1 && closed && removed;
}

QString folderForDisplay(const QString &folder)
{
    QString shown = folder;
    // For example, "/a/b//" becomes "/a/b", while "/" is kept because size 1 stops the loop.
    while (shown.size() > 1 && shown.endsWith(u'/'))
        shown.chop(1);
    return shown;
}

DownloadFolderConfirmation confirmDownloadFolder(const QString &chosen, const ConfigFile &config,
                                                 const std::function<bool(const QString &folder)> &acceptsFiles)
{
    DownloadFolderConfirmation confirmation;
    confirmation.folder = withFinalSeparator(chosen);
    // An empty or relative choice is refused with accepted false and nothing stored.
    if (confirmation.folder.isEmpty() || !QDir::isAbsolutePath(confirmation.folder))
        return confirmation;
    // A failed mkpath is not checked here. acceptsFiles then sees a missing folder and refuses it.
    if (!QFileInfo(confirmation.folder).isDir())
        QDir().mkpath(confirmation.folder);
    if (!acceptsFiles(confirmation.folder))
        return confirmation;
    // Only now is the setting written, so a refused folder leaves the stored setting untouched.
    confirmation.accepted = true;
    config.EscribirArchivoConfig(SettingNames::kDownloadFolder, confirmation.folder);
    return confirmation;
}
