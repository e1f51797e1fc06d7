/*
 * Forms the application's folder paths from the system locations and creates private folders with
 * POSIX calls. fromSystem collects the base locations from Qt and hands them to formed. formed
 * makes each base end in "/" and joins fixed subfolder names onto it. Only ensurePrivateFolder
 * touches the disk.
 */
#include "platform/AppFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

QString withFinalSeparator(const QString &folder)
{
    // An empty base stays empty rather than becoming "/", which would name the root.
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

AppFolders AppFolders::formed(const QString &applicationFolder, const QString &temporaryFolder,
                              const QString &cacheHome, const QString &configHome,
                              const QString &documentsFolder)
{
    AppFolders folders;
    folders.applicationFolder = withFinalSeparator(applicationFolder);
    folders.temporaryFolder = withFinalSeparator(temporaryFolder);
    folders.cacheFolder = withFinalSeparator(cacheHome) + QStringLiteral("VelloraCache/");
    folders.queueFolder = withFinalSeparator(cacheHome) + QStringLiteral("VelloraQueue/");
    folders.userDataFolder = withFinalSeparator(configHome) + QStringLiteral("Quenfield/Vellora/");
    // Thumbnails sit under the user data folder, so they follow its base.
    folders.thumbnailFolder = folders.userDataFolder + QStringLiteral("Miniaturas/");
    folders.documentsFolder = withFinalSeparator(documentsFolder);
    folders.languagesFolder = folders.applicationFolder + QStringLiteral("Languages/");
    folders.applicationThumbnailFolder = folders.applicationFolder + QStringLiteral("Miniaturas/");
    return folders;
}

AppFolders AppFolders::fromSystem()
{
    // Without a documents folder the user's home stands in, so downloads never land in "/".
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    return formed(QCoreApplication::applicationDirPath(), QDir::tempPath(),
                  QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
                  QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                  documents);
}

bool ensurePrivateFolder(const QString &folder)
{
    // Without its final "/", so that a link standing in the folder's place is seen as a link.
    QString bare = folder;
    // The loop keeps at least one character, so "/" stays "/", while "/a/b//" becomes "/a/b".
    while (bare.endsWith(u'/') && bare.size() > 1)
        bare.chop(1);
    const QByteArray path = QFile::encodeName(bare);
    // For "/a/b" the parent is "/a/", created with any missing ancestors. A bare name without "/"
    // has no parent to create.
    const QString parent = bare.left(bare.lastIndexOf(u'/') + 1);
    if (!parent.isEmpty() && !QDir().mkpath(parent))
        return false;
    // EEXIST is accepted because the folder may already exist; the checks below decide whether it
    // can be used.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat status {};
    // lstat reports a link as a link, so the folder test below fails for it.
    if (::lstat(path.constData(), &status) != 0)
        return false;
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid())
        return false;
    // A new folder may come out narrower than 0700 under the umask, and an existing one may be
    // wider; either way chmod sets exactly 0700.
    if ((status.st_mode & 0777) != 0700 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}
