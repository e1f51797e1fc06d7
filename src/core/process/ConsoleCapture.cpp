#include "process/ConsoleCapture.h"

#include "platform/ChildSpawn.h"
#include "process/CommandLineSplit.h"
#include "process/ConsoleRuns.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A grandchild may keep the pipes open after the child has ended; its output is not waited
// for longer than this.
constexpr int kDrainAfterEndMs = 2000;
// Without a process descriptor the child's end is looked for at this pace.
constexpr int kEndPollMs = 100;

void closeDescriptor(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// Reads what the pipe holds now; false at its end (or on an error that ends it).
bool drainPipe(int fd, const std::function<void(const char *, qsizetype)> &take)
{
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count > 0) {
            take(buffer, count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

} // namespace

struct ConsoleCapture::Run {
    pid_t pid = -1;
    int pidFd = -1;
    int outputFd = -1;
    int errorFd = -1;
    bool ended = false;
    std::unique_ptr<QSocketNotifier> outputWatch;
    std::unique_ptr<QSocketNotifier> errorWatch;
    std::unique_ptr<QSocketNotifier> endWatch;
    QTimer endPoll;
    QTimer drainLimit;

    ~Run()
    {
        outputWatch.reset();
        errorWatch.reset();
        endWatch.reset();
        closeDescriptor(outputFd);
        closeDescriptor(errorFd);
        closeDescriptor(pidFd);
    }
};

ConsoleCapture::ConsoleCapture(QObject *parent) : QObject(parent) {}

ConsoleCapture::~ConsoleCapture()
{
    Stop();
}

bool ConsoleCapture::Start(const QString &commandLine)
{
    return Start(splitCommandLine(commandLine));
}

bool ConsoleCapture::Start(const QStringList &arguments)
{
    Stop();
    output_.clear();
    errorTail_.clear();
    truncated_ = false;
    exitCode_ = -1;
    startError_.clear();

    int outputPipe[2];
    int errorPipe[2];
    if (::pipe2(outputPipe, O_CLOEXEC) != 0) {
        startError_ = systemErrorMessage(errno);
        return false;
    }
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) {
        startError_ = systemErrorMessage(errno);
        ::close(outputPipe[0]);
        ::close(outputPipe[1]);
        return false;
    }
    // Only our ends read without blocking: a child whose writes failed whenever the pipe is
    // full would lose output, or end, as soon as it prints more than the pipe holds.
    ::fcntl(outputPipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(errorPipe[0], F_SETFL, O_NONBLOCK);
    SpawnRequest request;
    request.arguments = arguments;
    request.standardOutput = outputPipe[1];
    request.standardError = errorPipe[1];
    const SpawnedChild child = spawnChild(request);
    ::close(outputPipe[1]);
    ::close(errorPipe[1]);
    auto run = std::make_unique<Run>();
    run->outputFd = outputPipe[0];
    run->errorFd = errorPipe[0];
    if (child.pid < 0) {
        startError_ = systemErrorMessage(child.error);
        return false;
    }
    run->pid = child.pid;
    run->pidFd = child.pidFd;

    run->outputWatch = std::make_unique<QSocketNotifier>(run->outputFd, QSocketNotifier::Read);
    connect(run->outputWatch.get(), &QSocketNotifier::activated, this, &ConsoleCapture::readOutput);
    run->errorWatch = std::make_unique<QSocketNotifier>(run->errorFd, QSocketNotifier::Read);
    connect(run->errorWatch.get(), &QSocketNotifier::activated, this, &ConsoleCapture::readError);
    if (run->pidFd >= 0) {
        run->endWatch = std::make_unique<QSocketNotifier>(run->pidFd, QSocketNotifier::Read);
        connect(run->endWatch.get(), &QSocketNotifier::activated, this, &ConsoleCapture::childEnded);
    } else {
        run->endPoll.setInterval(kEndPollMs);
        connect(&run->endPoll, &QTimer::timeout, this, [this] {
            if (run_ && waitChildEnd(SpawnedChild{run_->pid, -1, 0}, 0))
                childEnded();
        });
        run->endPoll.start();
    }
    run->drainLimit.setSingleShot(true);
    run->drainLimit.setInterval(kDrainAfterEndMs);
    connect(&run->drainLimit, &QTimer::timeout, this, &ConsoleCapture::finish);
    run_ = std::move(run);
    return true;
}

void ConsoleCapture::Stop()
{
    if (!run_)
        return;
    const pid_t pid = run_->pid;
    const bool ended = run_->ended;
    run_.reset();
    if (ended)
        return; // its group was ended when it was collected
    killProcessGroup(pid);
    reapChild(pid, true);
}

QStringList ConsoleCapture::OutputLines() const
{
    return decodeConsoleOutput(completeCapturedLines(output_, truncated_));
}

void ConsoleCapture::readOutput()
{
    if (!run_ || run_->outputFd < 0)
        return;
    const bool open = drainPipe(run_->outputFd, [this](const char *data, qsizetype size) {
        const qsizetype room = OutputLimit - output_.size();
        if (size > room)
            truncated_ = true;
        if (room > 0)
            output_.append(data, std::min(size, room));
    });
    if (!open) {
        run_->outputWatch.reset();
        closeDescriptor(run_->outputFd);
        finishWhenDrained();
    }
}

void ConsoleCapture::readError()
{
    if (!run_ || run_->errorFd < 0)
        return;
    const bool open = drainPipe(run_->errorFd, [this](const char *data, qsizetype size) {
        errorTail_.append(data, size);
        if (errorTail_.size() > ErrorTailLimit)
            errorTail_.remove(0, errorTail_.size() - ErrorTailLimit);
    });
    if (!open) {
        run_->errorWatch.reset();
        closeDescriptor(run_->errorFd);
        finishWhenDrained();
    }
}

void ConsoleCapture::childEnded()
{
    if (!run_ || run_->ended)
        return;
    run_->ended = true;
    run_->endWatch.reset();
    run_->endPoll.stop();
    // Not collected yet, the child still holds its group's id: whatever it left running goes
    // with the group now, and only then is the child collected.
    killProcessGroup(run_->pid);
    exitCode_ = reapChild(run_->pid, true);
    // What the child wrote just before it ended may still be in the pipes.
    readOutput();
    readError();
    if (run_)
        run_->drainLimit.start();
    finishWhenDrained();
}

void ConsoleCapture::finishWhenDrained()
{
    if (run_ && run_->ended && run_->outputFd < 0 && run_->errorFd < 0)
        finish();
}

void ConsoleCapture::finish()
{
    if (!run_)
        return;
    run_.reset();
    if (OnFinished)
        OnFinished(this);
}
