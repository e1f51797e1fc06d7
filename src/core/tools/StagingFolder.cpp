/*
 * Makes, fills and empties the staging folder through descriptors. create makes it relative to the
 * tools folder's descriptor and keeps an O_NOFOLLOW descriptor to it, createFile opens files
 * relative to that descriptor, and remove unlinks the entries and then the folder by name. The
 * destructor and each create call remove first, so one object holds at most one folder.
 */
#include "tools/StagingFolder.h"

#include "platform/ChildSpawn.h"

#include <QFile>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

StagingFolder::~StagingFolder()
{
    remove();
}

bool StagingFolder::create(int toolsFd, const QString &toolsPath, QString *reason)
{
    remove();
    for (int attempt = 0; attempt < 16; ++attempt) {
        // generate64 is written as 16 zero-padded hexadecimal digits, so 0xabc names
        // ".staging-0000000000000abc". A taken name (EEXIST) draws another, up to 16 times, while
        // any other error stops at once.
        const QString name = QStringLiteral(".staging-%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        const QByteArray encoded = QFile::encodeName(name);
        if (::mkdirat(toolsFd, encoded.constData(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        // If the new folder cannot be opened it is removed again, so no empty folder is left
        // behind.
        folder_.reset(::openat(toolsFd, encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder_.valid()) {
            ::unlinkat(toolsFd, encoded.constData(), AT_REMOVEDIR);
            break;
        }
        toolsFd_ = toolsFd;
        name_ = name;
        path_ = toolsPath + name + u'/';
        return true;
    }
    if (reason)
        *reason = QStringLiteral("cannot make a private folder for the download: %1").arg(systemErrorMessage(errno));
    return false;
}

int StagingFolder::createFile(const QString &name) const
{
    return ::openat(folder_.fd(), QFile::encodeName(name).constData(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

void StagingFolder::remove()
{
    if (!folder_.valid())
        return;
    // readdir works on a duplicate because closedir closes the descriptor it is given, and that
    // must not be folder_'s own.
    if (DIR *entries = ::fdopendir(::fcntl(folder_.fd(), F_DUPFD_CLOEXEC, 0))) {
        while (const dirent *entry = ::readdir(entries)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                ::unlinkat(folder_.fd(), entry->d_name, 0);
        }
        ::closedir(entries);
    }
    folder_.reset();
    ::unlinkat(toolsFd_, QFile::encodeName(name_).constData(), AT_REMOVEDIR);
}
