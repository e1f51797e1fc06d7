#pragma once

#include <QString>

// Turns a file-type filter written as "description|patterns|description|patterns" (the form
// language files use) into the "description (patterns);;..." form of the file dialogs. A
// description that already names its patterns in brackets is kept as it stands.
QString dialogFilter(const QString &pipeFilter);
