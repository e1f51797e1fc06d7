#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Console runs that the main window waits for while its event loop keeps being serviced.

// Runs a command, captures its standard output and returns it as lines. The child gets no
// standard input; its standard error is not part of the result.
QStringList EjecutarConsola(const QString &commandLine);

// Runs a command and waits for its end; nothing is captured.
void EjecutarAplicacion(const QString &commandLine);

// What a console run printed: its standard output as lines, and apart from it the last 64 KiB
// of its standard error, which never mix into the lines.
struct ConsoleCapture {
    QStringList lines;
    QByteArray errorTail;
};

// EjecutarConsola that also keeps the tail of standard error for diagnosing a failure.
ConsoleCapture runConsoleCapturingErrors(const QString &commandLine);

// EjecutarAplicacion that keeps the last 64 KiB of the child's standard output and error,
// joined in the order written, for diagnosing a failure.
QByteArray runApplicationCapturingOutput(const QString &commandLine);

// Captured output decoded as a whole: a byte-order mark selects UTF-8 or UTF-16, otherwise the
// locale's encoding; lines end at CR LF, CR or LF.
QStringList decodeConsoleOutput(const QByteArray &bytes);
