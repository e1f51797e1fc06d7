/*
 * Runs a console program on the given standard handles and waits for it in slices, calling
 * OnStart, OnWork and OnComplete along the way. Execute spawns the child, and waitLoop waits until
 * the child ends, the time budget runs out or terminateRequested_ is set. Execute then either
 * collects the exit code or, after its own timeout or termination, leaves the child to the guard.
 * ChildGuard ends and reaps the child's group on every path out of Execute, a handler's exception
 * included, unless it is told otherwise.
 */
#include "process/PJConsoleApp.h"

#include "platform/ChildSpawn.h"
#include "process/CommandLineSplit.h"

#include <QElapsedTimer>

#include <unistd.h>

namespace {

// Unlocks the child's resources whatever leaves Execute, a handler's error included.
// The child's group is ended before the child is collected, while the group's id is still its.
class ChildGuard {
public:
    explicit ChildGuard(SpawnedChild &child) : child_(child) {}
    bool leaveRunning = false;
    bool collected = false;

    // Skips the kill when Execute already collected the child or KillTimedOutProcess asked to
    // leave it running; the pid descriptor is closed in every case.
    ~ChildGuard()
    {
        if (child_.pid > 0 && !leaveRunning && !collected) {
            killProcessGroup(child_.pid);
            reapChild(child_.pid, true);
        }
        if (child_.pidFd >= 0)
            ::close(child_.pidFd);
    }
    ChildGuard(const ChildGuard &) = delete;
    ChildGuard &operator=(const ChildGuard &) = delete;

private:
    SpawnedChild &child_;
};

} // namespace

bool TPJCustomConsoleApp::Execute(const QString &commandLine, const QString &currentDir)
{
    CommandLine = commandLine;
    CurrentDir = currentDir;
    return Execute();
}

bool TPJCustomConsoleApp::Execute()
{
    exitCode_ = 0;
    errorCode_ = 0;
    errorMessage_.clear();
    processId_ = 0;

    SpawnRequest request;
    request.arguments = splitCommandLine(CommandLine);
    request.workingFolder = CurrentDir;
    request.standardInput = StdIn;
    request.standardOutput = StdOut;
    request.standardError = StdErr;
    SpawnedChild child = spawnChild(request);
    if (child.pid < 0) {
        errorCode_ = quint32(child.error);
        errorMessage_ = systemErrorMessage(child.error);
        return false;
    }
    ChildGuard guard(child);
    processId_ = child.pid;
    if (OnStart)
        OnStart(this);

    bool result = waitLoop(child);
    // errorCode_ was cleared at the start, so only recordOwnError in waitLoop can have set these
    // codes; the child may then still be running, and the guard ends it unless KillTimedOutProcess
    // is false.
    const bool ownError = errorCode_ == kAppTimedOut || errorCode_ == kAppTerminated;
    if (ownError) {
        guard.leaveRunning = !KillTimedOutProcess;
    } else if (result) {
        killProcessGroup(child.pid); // what the child left running ends with it
        const int code = reapChild(child.pid, true);
        // Marks the child as reaped so the guard does not wait for it a second time.
        guard.collected = true;
        if (code < 0) {
            errorCode_ = quint32(ECHILD);
            errorMessage_ = systemErrorMessage(ECHILD);
            result = false;
        } else {
            exitCode_ = quint32(code);
        }
    }
    processId_ = 0;
    return result;
}

bool TPJCustomConsoleApp::waitLoop(const SpawnedChild &child)
{
    QElapsedTimer clock;
    clock.start();
    timeToLive_ = maxExecTime_;
    elapsedTime_ = 0;
    terminateRequested_ = false;

    bool result = true;
    bool timedOut = false;
    do {
        const int slice = timeSlice_ == INFINITE ? -1 : int(qMin<quint32>(timeSlice_, 0x7FFFFFFF));
        // Each wait is the smaller of the slice and the remaining budget: with a slice of 100 and
        // maxExecTime_ 250, the waits are 100, 100 and then 50.
        const int wait = maxExecTime_ == INFINITE ? slice
                                                  : (slice < 0 ? int(timeToLive_) : int(qMin<quint32>(quint32(slice), timeToLive_)));
        timedOut = !waitChildEnd(child, wait);
        elapsedTime_ = quint32(qMin<qint64>(clock.elapsed(), 0xFFFFFFFE));
        if (maxExecTime_ != INFINITE)
            timeToLive_ = elapsedTime_ >= maxExecTime_ ? 0 : maxExecTime_ - elapsedTime_;
        if (timeSlice_ != INFINITE && OnWork)
            OnWork(this);
    } while (timedOut && timeToLive_ > 0 && !terminateRequested_);

    timeToLive_ = 0;
    if (timedOut || terminateRequested_) {
        recordOwnError(terminateRequested_ ? kAppTerminated : kAppTimedOut);
        if (OnComplete)
            OnComplete(this);
        return false;
    }
    if (OnComplete)
        OnComplete(this);
    return result;
}

void TPJCustomConsoleApp::recordOwnError(quint32 code)
{
    Q_ASSERT_X(code & 0x20000000u, "PJConsoleApp", "own error codes carry the application bit");
    errorCode_ = code;
    errorMessage_ = code == kAppTerminated ? QStringLiteral("Application terminated")
                                           : QStringLiteral("Application timed out");
}
