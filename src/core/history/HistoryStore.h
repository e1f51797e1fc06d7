#pragma once

#include "platform/AppFolders.h"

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

    // Moves the video's line to the top (keeping its old title), or adds it there.
    void AgregarEnHistorial(const QString &videoId, const QString &title);

    // Moves an existing line to the top; an unknown id leaves the file untouched.
    void promote(const QString &videoId);

    // The entries for display, after removing unusable lines and cutting the file to the limit.
    QList<HistoryEntry> read();

    // By id when the text is a video link, otherwise the folded title contains the folded text.
    QList<HistoryEntry> search(const QString &searchText);

    // The file's lines as they stand (none when it does not exist); false when it cannot be read.
    bool lines(QStringList &lines) const;

private:
    enum class Loaded { Missing, Failed, Read };
    Loaded load(QStringList &lines, QString &text) const;
    void save(const QStringList &lines) const;

    QString path_;
};

// Replaces accented Latin letters by their plain forms ("Æ" by "AE", "é" by "e").
QString foldText(const QString &text);
