#pragma once

#include "sources/SiteAddresses.h"

#include <QString>
#include <QStringList>

// The extractor's format listing and the search in it.

// Text before the first blank, trimmed; empty for a line without a blank, and for one whose id
// holds anything but ASCII letters, digits, ".", "_" and "-": ids go into the extractor's
// command line, where a quote or a backslash would split the arguments that follow anew.
QString formatIdOf(const QString &line);

// The table's rule: 22 hyphen-minus characters in a row anywhere in the line.
bool isRuleLine(const QString &line);

// The wanted id when a line other than a rule carries exactly that format id, otherwise empty.
QString findFormat(const QStringList &lines, const QString &formatId);

// What the probe keeps of the extractor's output at most: a real listing is a few kilobytes.
inline constexpr qint64 kProbeOutputLimit = 8 * 1024 * 1024;

// Runs the extractor with the probe's command line and returns what it printed, up to
// kProbeOutputLimit bytes.
QStringList probeFormats(const QString &extractorPath, const SiteAddresses &sites, const QString &videoId);
