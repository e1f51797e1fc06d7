#pragma once

#include <QString>

// The MD5 digest of a whole file as 32 lower-case hexadecimal digits; empty when the file
// cannot be opened or read.
QString fileDigest(const QString &path);

// Files of this size or more, and of less than kDigestInMemoryMin bytes, are hashed while read.
inline constexpr qint64 kDigestInMemoryMin = 1024;
inline constexpr qint64 kDigestInMemoryLimit = 0x10000000;
