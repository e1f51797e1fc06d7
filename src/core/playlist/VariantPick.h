#pragma once

#include "formats/FormatCatalogue.h"

#include <QString>
#include <QStringList>

#include <optional>

// The variant a queue item downloads: the row with the chosen catalogue label, else the nearest
// lower row of the catalogue with the same container (MP4, MKV, MP3 ...), else none. The label
// may be given with or without its leading blank.
std::optional<FormatEntry> pickVariant(const QList<FormatEntry> &rows, const QString &label);

// A label as the catalogue writes it (" MP4 720p HD"), or empty when the catalogue has no such
// label; case and surrounding blanks of the given text do not matter.
QString catalogueLabel(const QString &label);
