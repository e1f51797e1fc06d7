#include "process/ConsoleRuns.h"

#include "process/OutputTail.h"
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
    return runConsoleCapturingErrors(commandLine).lines;
}

ConsoleCapture runConsoleCapturingErrors(const QString &commandLine)
{
    TPJPipe pipe(true);
    TPJPipe errorPipe(true);
    OutputTail errorTail;
    QByteArray captured;
    QBuffer buffer(&captured);
    buffer.open(QIODevice::WriteOnly);

    TPJConsoleApp app;
    app.setMaxExecTime(INFINITE);
    app.StdOut = pipe.WriteHandle();
    app.StdErr = errorPipe.WriteHandle();
    // Drains the pipes every time slice, and once more after the child's end, so the child never
    // stalls on a full pipe and its last output is collected.
    app.OnWork = [&pipe, &buffer, &errorPipe, &errorTail](TPJCustomConsoleApp *) {
        serviceEventLoop();
        pipe.CopyToStream(buffer);
        errorTail.append(errorPipe.ReadBytes());
    };
    app.Execute(commandLine, QString());
    pipe.CloseWriteHandle();
    errorPipe.CloseWriteHandle();
    pipe.CopyToStream(buffer);
    errorTail.append(errorPipe.ReadBytes());
    return {decodeConsoleOutput(captured), errorTail.bytes()};
}

void EjecutarAplicacion(const QString &commandLine)
{
    TPJConsoleApp app;
    app.setMaxExecTime(INFINITE);
    app.OnWork = [](TPJCustomConsoleApp *) { serviceEventLoop(); };
    app.Execute(commandLine, QString());
}

QByteArray runApplicationCapturingOutput(const QString &commandLine)
{
    TPJPipe pipe(true);
    OutputTail tail;
    TPJConsoleApp app;
    app.setMaxExecTime(INFINITE);
    app.StdOut = pipe.WriteHandle();
    app.StdErr = pipe.WriteHandle();
    app.OnWork = [&pipe, &tail](TPJCustomConsoleApp *) {
        serviceEventLoop();
        tail.append(pipe.ReadBytes());
    };
    app.Execute(commandLine, QString());
    pipe.CloseWriteHandle();
    tail.append(pipe.ReadBytes());
    return tail.bytes();
}
