#pragma once

#include "process/LineCutter.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

enum TEndStatus { esStop, esProcess, esStill_Active, esNone, esError, esTime };

class EDosCommand : public std::runtime_error {
public:
    explicit EDosCommand(const QString &message, const char *className = "EDosCommand")
        : std::runtime_error(message.toStdString()), message_(message), className_(QLatin1String(className)) {}
    const QString &message() const { return message_; }
    const QString &className() const { return className_; }

private:
    QString message_;
    QString className_;
};

class ECreatePipeError : public EDosCommand {
public:
    explicit ECreatePipeError(const QString &systemMessage)
        : EDosCommand(QStringLiteral("Error creating Pipe: ") + systemMessage, "ECreatePipeError") {}
};

class ECreateProcessError : public EDosCommand {
public:
    ECreateProcessError(const QString &commandLine, const QString &systemMessage)
        : EDosCommand(QStringLiteral("Error creating Process: %1 - (%2)").arg(commandLine, systemMessage),
                      "ECreateProcessError") {}
};

class EProcessTimer : public EDosCommand {
public:
    explicit EProcessTimer(const QString &message) : EDosCommand(message, "EProcessTimer") {}
};

struct TProcessInformation {
    qint64 processId = 0;
};

namespace DosCommandDetail {
struct Run;
}

// Lines keeps the last lines of a run only, so that a child printing without end cannot make it
// grow without bound: at most this many lines, and at most this many characters in all.
inline constexpr qsizetype kMaxKeptLines = 100000;
inline constexpr qsizetype kMaxKeptCharacters = 8 * 1024 * 1024;

// Runs one console program as a child whose standard output and standard error arrive, joined,
// as lines on the owner's thread. A worker thread waits for output, input to send, the child's
// end, a stop request and a one-second tick; a reader thread reads the output pipe. Every event
// of a run reaches the owner in order, and OnTerminated comes last, after every line.
class TDosCommand : public QObject {
    Q_OBJECT
public:
    explicit TDosCommand(QObject *parent = nullptr);
    ~TDosCommand() override;

    QString CommandLine;
    QString CurrentDir;
    QStringList Environment;
    bool InputToOutput = false;
    int MaxTimeAfterBeginning = 0;
    int MaxTimeAfterLastOutput = 0;
    int Priority = 32;
    QStringList *OutputLines = nullptr;

    const QStringList &Lines() const { return lines_; }
    TEndStatus EndStatus() const;
    quint32 ExitCode() const { return exitCode_; }
    // The signal that ended the child, read from its wait status; 0 when it exited by itself.
    int TerminationSignal() const { return signal_; }
    bool IsRunning() const { return run_ != nullptr; }
    TProcessInformation ProcessInformation() const { return processInformation_; }

    std::function<void(TDosCommand *sender, const QString &line, TOutputType type)> OnNewLine;
    std::function<void(TDosCommand *sender, QChar c)> OnNewChar;
    std::function<void(TDosCommand *sender)> OnTerminated;
    std::function<void(TDosCommand *sender, const EDosCommand &error, bool &handled)> OnExecuteError;
    std::function<void(TDosCommand *sender, bool &canTerminate)> OnTerminateProcess;

    using CharDecoding = std::function<QString(TDosCommand *sender, const QByteArray &piece)>;
    using CharEncoding = std::function<QByteArray(TDosCommand *sender, const QString &line)>;
    void setOnCharDecoding(CharDecoding decoding);
    void setOnCharEncoding(CharEncoding encoding);

    void Execute();
    void Stop();
    void SendLine(const QString &value, bool eol);

private:
    friend struct DosCommandDetail::Run;
    void deliver(const std::shared_ptr<DosCommandDetail::Run> &run);
    void endReport(const std::shared_ptr<DosCommandDetail::Run> &run);

    void keepLine(const QString &line);

    QStringList lines_;
    qsizetype linesCharacters_ = 0;
    TEndStatus endStatus_ = esNone;
    quint32 exitCode_ = 0;
    int signal_ = 0;
    TProcessInformation processInformation_;
    CharDecoding onCharDecoding_;
    CharEncoding onCharEncoding_;
    std::shared_ptr<DosCommandDetail::Run> run_;
    std::thread worker_;
};
