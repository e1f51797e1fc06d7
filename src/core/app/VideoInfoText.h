#pragma once

#include <QString>

// The texts the analysis shows about a video.

// Seconds as M:SS, MM:SS, H:MM:SS or HH:MM:SS; a negative length gets a leading "-".
QString durationText(qint64 seconds);

// Groups of three digits separated by "," from the right, at most three separators.
QString viewCountText(const QString &digits);

// A second-site media address's file extension: from the last "." of the part before the first
// "?", unless a ":" or "\" follows it.
QString mediaExtension(const QString &mediaUrl);
