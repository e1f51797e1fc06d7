#pragma once

#include <QString>
#include <QStringList>

// Command lines are single texts in the Windows convention: blanks separate arguments, double
// quotes group them, and backslashes escape a quote. Children are started from the argument
// list this gives, never through a shell.

// The program name is taken up to the next quote when it starts with one, otherwise up to the
// next blank; the arguments after it follow the full convention.
QStringList splitCommandLine(const QString &commandLine);

// Quotes an argument so that splitting gives it back unchanged.
QString quoteArgument(const QString &argument);

QString joinCommandLine(const QStringList &arguments);
