#pragma once

#include <QString>

#include <optional>

class QMimeData;

// The link a drag carries (its first URL, or its text) when it is a link of either site or a
// playlist link.
std::optional<QString> droppedLink(const QMimeData &dragged);
