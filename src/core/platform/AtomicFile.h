#pragma once

#include <QByteArray>
#include <QString>

// The outcome of writing a file: on failure, the file and the system's reason ("No space left
// on device", "Permission denied"), so the user can be told what was not saved and why.
struct WriteResult {
    bool ok = true;
    QString path;
    QString reason;

    static WriteResult success(const QString &path) { return {true, path, {}}; }
    static WriteResult failure(const QString &path, const QString &reason) { return {false, path, reason}; }
    explicit operator bool() const { return ok; }
};

// Replaces a file with new content in one step: the content is written and flushed to a new
// file beside it, which is then renamed over the old one. A crash or a full disk leaves the old
// content or the new one, never a mixture or a truncated file.
WriteResult writeFileAtomically(const QString &path, const QByteArray &content);

// Creates the folder a file goes into; the failure carries the system's reason.
WriteResult makeFolderFor(const QString &path);

// Reads a whole file; false when it cannot be opened or read.
bool readWholeFile(const QString &path, QByteArray &content);

// The same for files that have a sane size: false as well, with nothing read, when the file is
// longer than maxSize bytes.
bool readWholeFile(const QString &path, QByteArray &content, qint64 maxSize);
