#pragma once

#include "sources/SiteAddresses.h"

#include <QString>
#include <QStringList>

// The extractor's format listing and the search in it.

// Text before the first blank, trimmed; empty for a line without a blank.
QString formatIdOf(const QString &line);

// The table's rule: 22 hyphen-minus characters in a row anywhere in the line.
bool isRuleLine(const QString &line);

// The wanted id when a line other than a rule carries exactly that format id, otherwise empty.
QString findFormat(const QStringList &lines, const QString &formatId);

// Runs the extractor with the probe's command line and returns what it printed.
QStringList probeFormats(const QString &extractorPath, const SiteAddresses &sites, const QString &videoId);
