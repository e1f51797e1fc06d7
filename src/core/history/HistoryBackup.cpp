/*
 * Names dated history backups and copies the history file out to a chosen file or in from one;
 * both directions read the whole file and write it through an atomic replace.
 */
#include "history/HistoryBackup.h"

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFileInfo>

QString backupBaseName(const QDate &day)
{
    return QStringLiteral("Vellora History ") + day.toString(QStringLiteral("yyyy-MM-dd"));
}

QString backupFileName(const QDate &day)
{
    return backupBaseName(day) + u'.' + kBackupExtension;
}

bool backupHistory(const HistoryStore &store, const QString &target)
{
    QByteArray content;
    // An empty target or a missing history file stops before anything is read, so no empty backup
    // gets written.
    if (target.isEmpty() || !QFileInfo(store.path()).isFile() || !readWholeFile(store.path(), content))
        return false;
    return writeFileAtomically(target, content);
}

bool importHistory(const QString &source, const HistoryStore &store)
{
    QByteArray content;
    if (!readRegularFile(source, kMaxImportBytes, content))
        return false;
    // The folder must exist before the atomic write; mkpath also succeeds when the folder is
    // already there.
    return QDir().mkpath(QFileInfo(store.path()).absolutePath()) && writeFileAtomically(store.path(), content);
}
