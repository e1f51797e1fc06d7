#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;

// Runs a console program and collects its standard output and, apart from it, the end of its
// standard error, without blocking anything: the owner's event loop watches the two pipes and
// the child's end. OnFinished comes exactly once for a run that started, after the child has
// ended and its output has been read; Stop ends the child's whole process group at once and
// reports nothing.
class ConsoleCapture : public QObject {
    Q_OBJECT
public:
    explicit ConsoleCapture(QObject *parent = nullptr);
    ~ConsoleCapture() override;

    // Output beyond this is dropped (and Truncated set); of standard error only the last
    // ErrorTailLimit bytes are kept.
    qsizetype OutputLimit = 8 * 1024 * 1024;
    qsizetype ErrorTailLimit = 64 * 1024;

    std::function<void(ConsoleCapture *sender)> OnFinished;

    // Starts the command line (split by the Windows convention, run without a shell). False when
    // the program cannot be started; StartError then holds the system's reason.
    bool Start(const QString &commandLine);
    // The same with the program and its arguments given one by one.
    bool Start(const QStringList &arguments);
    void Stop();

    bool IsRunning() const { return run_ != nullptr; }
    QStringList OutputLines() const;
    const QByteArray &Output() const { return output_; }
    const QByteArray &ErrorTail() const { return errorTail_; }
    bool Truncated() const { return truncated_; }
    int ExitCode() const { return exitCode_; }
    QString StartError() const { return startError_; }

private:
    struct Run;
    void readOutput();
    void readError();
    void childEnded();
    void finishWhenDrained();
    void finish();

    std::unique_ptr<Run> run_;
    QByteArray output_;
    QByteArray errorTail_;
    bool truncated_ = false;
    int exitCode_ = -1;
    QString startError_;
};
