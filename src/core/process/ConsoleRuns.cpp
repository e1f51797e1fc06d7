/*
 * Runs console commands to their end while the event loop keeps being serviced, and turns the
 * captured bytes into lines. EjecutarConsola copies standard output from a pipe into a buffer on
 * each work slice and can end the child at a byte limit. completeCapturedLines then trims the
 * capture, and decodeConsoleOutput decodes it and splits it into lines. EjecutarAplicacion only
 * waits.
 */
#include "process/ConsoleRuns.h"

#include "process/PJConsoleApp.h"
#include "process/PJPipe.h"
#include "platform/TextLines.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QStringDecoder>

namespace {

void serviceEventLoop()
{
    // Called on each work slice, so the application's events go on being handled while a run is
    // waited for.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

// Many short lines take far more memory as texts than as bytes, hence the count as well.
QByteArray completeCapturedLines(const QByteArray &captured, bool cutAtLimit)
{
    QByteArray kept = captured;
    if (cutAtLimit)
        kept.truncate(qMax(kept.lastIndexOf('\n'), kept.lastIndexOf('\r')) + 1);
    qsizetype lines = 0;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const char c = kept.at(i);
        // A CR followed by LF is not counted on its own, so CR LF counts once, at its LF.
        const bool lineEnd = c == '\n' || (c == '\r' && (i + 1 == kept.size() || kept.at(i + 1) != '\n'));
        // The cut falls just after the kMaxCapturedLines-th line end, so all later lines are
        // dropped.
        if (lineEnd && ++lines == kMaxCapturedLines) {
            kept.truncate(i + 1);
            break;
        }
    }
    return kept;
}

QStringList decodeConsoleOutput(const QByteArray &bytes)
{
    QString text;
    // The byte-order mark is dropped before decoding so that it does not become the first
    // character of the first line.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    } else {
        text = QStringDecoder(QStringDecoder::System).decode(bytes);
    }

    return splitLines(text);
}

QStringList EjecutarConsola(const QString &commandLine)
{
    // A limit of -1 means nothing is cut and the child is never ended for its output.
    return EjecutarConsola(commandLine, -1);
}

QStringList EjecutarConsola(const QString &commandLine, qint64 captureLimit)
{
    TPJPipe pipe(true);
    QByteArray captured;
    QBuffer buffer(&captured);
    buffer.open(QIODevice::WriteOnly);

    TPJConsoleApp app;
    app.setMaxExecTime(INFINITE);
    app.StdOut = pipe.WriteHandle();
    // Drains the pipe every time slice, and once more after the child's end, so the child never
    // stalls on a full pipe and its last output is collected.
    app.OnWork = [&pipe, &buffer, &captured, captureLimit](TPJCustomConsoleApp *sender) {
        serviceEventLoop();
        pipe.CopyToStream(buffer);
        // The child is ended once the buffer reaches the limit, but more can still arrive before
        // it stops and in the final copy.
        if (captureLimit >= 0 && captured.size() >= captureLimit)
            sender->Terminate();
    };
    app.Execute(commandLine, QString());
    pipe.CloseWriteHandle();
    pipe.CopyToStream(buffer);
    if (captureLimit < 0)
        return decodeConsoleOutput(captured);
    // For example, with a limit of 100 and 130 bytes captured, the capture is cut to 100 bytes and
    // its incomplete last line is dropped. At exactly 100 bytes nothing counts as cut, so a last
    // line without a line end is kept.
    const bool cut = captured.size() > captureLimit;
    captured.truncate(captureLimit);
    return decodeConsoleOutput(completeCapturedLines(captured, cut));
}

void EjecutarAplicacion(const QString &commandLine)
{
    TPJConsoleApp app;
    app.setMaxExecTime(INFINITE);
    app.OnWork = [](TPJCustomConsoleApp *) { serviceEventLoop(); };
    app.Execute(commandLine, QString());
}
