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
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Cuts captured output after its last complete line within the byte limit, and after the
// kMaxCapturedLines-th line: many short lines take far more memory as texts than as bytes.
void keepCompleteLines(QByteArray &captured, qint64 captureLimit)
{
    if (captured.size() > captureLimit) {
        captured.truncate(captureLimit);
        captured.truncate(qMax(captured.lastIndexOf('\n'), captured.lastIndexOf('\r')) + 1);
    }
    qsizetype lines = 0;
    for (qsizetype i = 0; i < captured.size(); ++i) {
        const char c = captured.at(i);
        const bool lineEnd = c == '\n' || (c == '\r' && (i + 1 == captured.size() || captured.at(i + 1) != '\n'));
        if (lineEnd && ++lines == kMaxCapturedLines) {
            captured.truncate(i + 1);
            return;
        }
    }
}

} // namespace

QStringList decodeConsoleOutput(const QByteArray &bytes)
{
    QString text;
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
        if (captureLimit >= 0 && captured.size() >= captureLimit)
            sender->Terminate();
    };
    app.Execute(commandLine, QString());
    pipe.CloseWriteHandle();
    pipe.CopyToStream(buffer);
    if (captureLimit >= 0)
        keepCompleteLines(captured, captureLimit);
    return decodeConsoleOutput(captured);
}

void EjecutarAplicacion(const QString &commandLine)
{
    TPJConsoleApp app;
    app.setMaxExecTime(INFINITE);
    app.OnWork = [](TPJCustomConsoleApp *) { serviceEventLoop(); };
    app.Execute(commandLine, QString());
}
