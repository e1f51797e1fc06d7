#pragma once

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"

#include <QList>
#include <QString>
#include <QStringList>

struct HistoryEntry {
    QString id;
    QString title;
    friend bool operator==(const HistoryEntry &, const HistoryEntry &) = default;
};

inline constexpr int kHistoryLimit = 30;

// Thirty lines take a few kilobytes: a longer history file is refused, read as unreadable and
// never replaced.
inline constexpr qint64 kHistoryFileSizeLimit = 1024 * 1024;

// "Historial.vlf": one line per video, id + ">" + title, newest first. Every operation reads
// the file, changes it and replaces it at once; nothing is kept in memory in between.
class HistoryStore {
public:
    explicit HistoryStore(const AppFolders &folders);
    explicit HistoryStore(const QString &path);

    const QString &path() const { return path_; }

    // Moves the video's line to the top (keeping its old title), or adds it there. A failed
    // write leaves the file as it was and says why.
    WriteResult AgregarEnHistorial(const QString &videoId, const QString &title);

    // Moves an existing line to the top; an unknown id leaves the file untouched.
    WriteResult promote(const QString &videoId);

    // The entries for display, after removing unusable lines and cutting the file to the limit;
    // the outcome of writing the tidied file goes to written.
    QList<HistoryEntry> read(WriteResult *written = nullptr);

    // By id when the text is a video link, otherwise the folded title contains the folded text.
    QList<HistoryEntry> search(const QString &searchText, WriteResult *written = nullptr);

    // The file's lines as they stand (none when it does not exist); false when it cannot be read.
    bool lines(QStringList &lines) const;

    // Replaces the whole file with these lines in one step; false when it could not be written.
    bool replaceLines(const QStringList &lines) const;

    // What adding does to the lines: the id's first line moves to the top unchanged, or a new line
    // id + ">" + title goes there.
    static void addLine(QStringList &lines, const QString &videoId, const QString &title);

private:
    enum class Loaded { Missing, Failed, Read };
    Loaded load(QStringList &lines, QString &text) const;
    WriteResult save(const QStringList &lines) const;
    QString readFailureReason() const;

    QString path_;
};

// Replaces accented Latin letters by their plain forms ("Æ" by "AE", "é" by "e").
QString foldText(const QString &text);
