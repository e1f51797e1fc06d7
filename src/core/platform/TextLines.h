#pragma once

#include <QString>
#include <QStringList>

// Cuts text into lines at CR LF, LF or CR; a final line end does not start another line.
QStringList splitLines(const QString &text);

// Removes every leading and trailing character with a code of U+0020 or below.
QString trimControlAndBlank(const QString &text);
