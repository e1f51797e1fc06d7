#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Console runs that the main window waits for while its event loop keeps being serviced.

// Runs a command, captures its standard output and returns it as lines. The child gets no
// standard input and its standard error is discarded.
QStringList EjecutarConsola(const QString &commandLine);

// The same with a bound on what is kept: once the output reaches captureLimit bytes the child is
// ended, and only the complete lines within the limit, kMaxCapturedLines at most, are returned.
inline constexpr qsizetype kMaxCapturedLines = 100000;
QStringList EjecutarConsola(const QString &commandLine, qint64 captureLimit);

// Runs a command and waits for its end; nothing is captured.
void EjecutarAplicacion(const QString &commandLine);

// Captured output that was cut at a byte limit (cutAtLimit) loses its last, incomplete line;
// any capture keeps its first kMaxCapturedLines lines only.
QByteArray completeCapturedLines(const QByteArray &captured, bool cutAtLimit);

// Captured output decoded as a whole: a byte-order mark selects UTF-8 or UTF-16, otherwise the
// locale's encoding; lines end at CR LF, CR or LF.
QStringList decodeConsoleOutput(const QByteArray &bytes);
