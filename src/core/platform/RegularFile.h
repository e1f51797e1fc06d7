#pragma once

#include <QByteArray>
#include <QString>

// Reads a file chosen from outside only when it is a regular file of at most maxBytes. A FIFO,
// a device, a folder or a larger file is refused at once, without blocking on it or reading it
// whole. False when refused or unreadable.
bool readRegularFile(const QString &path, qint64 maxBytes, QByteArray &content);
