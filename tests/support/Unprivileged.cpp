/*
 * Runs programs as user and group 65534 through setpriv and opens folder paths for that user, so
 * tests running as root can see what an unprivileged user may do. runUnprivileged turns the
 * child's outcome into one string, and unprivilegedUserCanWrite treats an empty answer from the
 * probe as success.
 */
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

QString runUnprivileged(const QString &program, const QStringList &arguments)
{
    QProcess child;
    // --clear-groups drops the caller's supplementary groups, which would otherwise still grant
    // access through group permission bits.
    child.start(QStringLiteral("setpriv"),
                QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"), program}
                    + arguments);
    // A 30 s timeout, a crash or a nonzero exit each give a non-empty string, so no failure reads
    // as an empty success answer.
    if (!child.waitForFinished(30000) || child.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("failed");
    if (child.exitCode() != 0)
        return QStringLiteral("exit %1").arg(child.exitCode());
    return QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
}

bool unprivilegedUserCanWrite(const QString &confirmer, const QString &folder)
{
    return runUnprivileged(confirmer, {QStringLiteral("probe"), folder}).isEmpty();
}

void openPathToEveryone(const QString &folder)
{
    const QString top = QDir::cleanPath(QDir::tempPath());
    QString path = QDir::cleanPath(folder);
    // Walks upward and stops before the temporary root itself: TMP/a/b is opened, then TMP/a. A
    // folder outside the temporary root is left as it is.
    while (path.startsWith(top + u'/')) {
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOther | QFile::ExeGroup | QFile::ReadOther
                                        | QFile::ReadGroup);
        path = QFileInfo(path).absolutePath();
    }
}
