#pragma once

#include <QString>

// The longest name a Linux file system takes, in bytes of its UTF-8 form.
inline constexpr qsizetype kMaxFileNameBytes = 255;

// base + tail, the base cut at a character boundary (never inside a surrogate pair) so that the
// whole name fits kMaxFileNameBytes; the tail is always kept whole.
QString fitFileName(const QString &base, const QString &tail);
