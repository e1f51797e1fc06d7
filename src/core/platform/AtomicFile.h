#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file with new content in one step: the content is written and flushed to a new
// file beside it, which is then renamed over the old one. A crash or a full disk leaves the old
// content or the new one, never a mixture or a truncated file.
bool writeFileAtomically(const QString &path, const QByteArray &content);

// Reads a whole file; nullopt-like false when it cannot be opened or read.
bool readWholeFile(const QString &path, QByteArray &content);

// The same for files that have a sane size: false as well, with nothing read, when the file is
// longer than maxSize bytes.
bool readWholeFile(const QString &path, QByteArray &content, qint64 maxSize);
