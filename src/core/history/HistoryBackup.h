#pragma once

#include "history/HistoryStore.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// Backups are whole copies of the history file.
inline const QString kBackupExtension = QStringLiteral("vlhist");

// An imported file larger than this is no history of ours (30 lines of short titles are a few
// kilobytes); refusing it keeps a device or a huge file from being read into memory.
inline constexpr qint64 kMaxImportBytes = 1024 * 1024;

// "Vellora History 2025-01-31": the suggested backup name on that day, before its extension.
QString backupBaseName(const QDate &day);

// The same with ".vlhist" appended.
QString backupFileName(const QDate &day);

// Copies the history file to the target, replacing the target in one step: a failure leaves
// whatever stood there before. False when the history cannot be read or the target written.
bool backupHistory(const HistoryStore &store, const QString &target);

// Replaces the history file with the chosen file's bytes in one step, creating its folder. Only
// a regular file of at most kMaxImportBytes is read; anything else leaves the history as it is
// and gives false. The content is taken as it stands: the next reading repairs it.
bool importHistory(const QString &source, const HistoryStore &store);
