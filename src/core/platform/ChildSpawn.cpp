/*
 * Starts child programs with posix_spawnp, then waits for them, kills them and collects them.
 * spawnChild turns the request into byte arrays and records the descriptor, folder and signal
 * set-up in a SpawnSetup. It returns the pid and, where the system allows, a process descriptor.
 * waitChildEnd watches that descriptor or polls, killProcessGroup ends the group, and reapChild or
 * reapInBackground collects the exit status. The pidfd switch is process-wide and affects only
 * children started after it changes.
 */
#include "platform/ChildSpawn.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

extern char **environ;

namespace {

// Destroys only the objects whose init succeeded. failure holds the first init error, or 0 when
// both objects are ready.
class SpawnSetup {
public:
    SpawnSetup()
    {
        failure = posix_spawn_file_actions_init(&actions);
        actionsReady = failure == 0;
        const int attributesFailure = posix_spawnattr_init(&attributes);
        attributesReady = attributesFailure == 0;
        if (failure == 0)
            failure = attributesFailure;
    }
    ~SpawnSetup()
    {
        if (actionsReady)
            posix_spawn_file_actions_destroy(&actions);
        if (attributesReady)
            posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    int failure = 0;

private:
    bool actionsReady = false;
    bool attributesReady = false;
};

std::atomic<bool> pidFdsDisabled{false};

// Without a process descriptor the child's end is looked for this often.
constexpr int kEndPollMs = 10;

bool childHasEnded(pid_t pid)
{
    siginfo_t info{};
    int result;
    do {
        // WNOWAIT leaves the child uncollected so reapChild can still read its status, and WNOHANG
        // makes this a single look.
        result = ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (result < 0 && errno == EINTR);
    // A child collected already, or not ours, has ended as far as the caller can tell.
    return result < 0 || info.si_pid == pid;
}

} // namespace

void disablePidFdsForTesting(bool disabled)
{
    pidFdsDisabled = disabled;
}

SpawnedChild spawnChild(const SpawnRequest &request)
{
    SpawnedChild child;
    // A missing or empty program name is refused as ENOENT before anything is set up.
    if (request.arguments.isEmpty() || request.arguments.first().isEmpty()) {
        child.error = ENOENT;
        return child;
    }

    // The byte arrays stay in vectors until the spawn because argv and envp hold pointers into
    // them.
    std::vector<QByteArray> argumentBytes;
    for (const QString &argument : request.arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> variableBytes;
    std::vector<char *> envp;
    // With no added variables, envp stays empty and the caller's environ is passed unchanged.
    // Otherwise the added entries follow the inherited ones.
    if (!request.addedVariables.isEmpty()) {
        for (char **variable = environ; *variable; ++variable)
            envp.push_back(*variable);
        for (const QString &variable : request.addedVariables)
            variableBytes.push_back(variable.toLocal8Bit());
        for (QByteArray &bytes : variableBytes)
            envp.push_back(bytes.data());
        envp.push_back(nullptr);
    }

    SpawnSetup setup;
    if (setup.failure != 0) {
        child.error = setup.failure;
        return child;
    }
    // Every step is checked: a step left out would start a child with the wrong descriptors.
    int failure = 0;
    const auto step = [&failure](int result) {
        if (failure == 0 && result != 0)
            failure = result;
    };
    const int standard[3] = {request.standardInput, request.standardOutput, request.standardError};
    for (int target = 0; target < 3; ++target) {
        if (standard[target] >= 0)
            step(posix_spawn_file_actions_adddup2(&setup.actions, standard[target], target));
        else
            step(posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null",
                                                  target == 0 ? O_RDONLY : O_WRONLY, 0));
    }
    // The dup2 actions come first, so the given descriptors are already copied to 0, 1 and 2 when
    // everything from 3 up is closed.
    step(posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3));
    QByteArray folder;
    if (!request.workingFolder.isEmpty()) {
        folder = QFile::encodeName(request.workingFolder);
        step(posix_spawn_file_actions_addchdir_np(&setup.actions, folder.constData()));
    }

    sigset_t defaults;
    sigemptyset(&defaults);
    // These signals go back to their default action in the child and its mask is cleared, so
    // handlers or ignores inherited from the caller do not stop it from being ended.
    for (int signalNumber : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaddset(&defaults, signalNumber);
    sigset_t none;
    sigemptyset(&none);
    step(posix_spawnattr_setsigdefault(&setup.attributes, &defaults));
    step(posix_spawnattr_setsigmask(&setup.attributes, &none));
    // Group 0 makes the child the leader of a new group whose id is its own pid; killProcessGroup
    // relies on this.
    step(posix_spawnattr_setpgroup(&setup.attributes, 0));
    step(posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF
                                                         | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_USEVFORK));
    if (failure != 0) {
        child.error = failure;
        return child;
    }

    pid_t pid = -1;
    const int result = posix_spawnp(&pid, argv.front(), &setup.actions, &setup.attributes, argv.data(),
                                    envp.empty() ? environ : envp.data());
    if (result != 0) {
        child.error = result;
        return child;
    }
    child.pid = pid;
    // A failed pidfd_open returns -1, and waitChildEnd then falls back to polling.
    child.pidFd = pidFdsDisabled ? -1 : int(::syscall(SYS_pidfd_open, pid, 0));
    return child;
}

void killProcessGroup(pid_t pid)
{
    // The negated pid addresses the whole group. A pid of 0 or -1 would address the caller's group
    // or every process, so it is skipped.
    if (pid > 0)
        ::kill(-pid, SIGKILL);
}

int reapChild(pid_t pid, bool wait, int *signal)
{
    if (signal)
        *signal = 0;
    int status = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    // 0 comes only with WNOHANG while the child still runs, and a failed waitpid returns
    // kChildGone. A child killed by signal 9 gives 137.
    if (reaped == 0)
        return kChildRunning;
    if (reaped != pid)
        return kChildGone;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
        if (signal)
            *signal = WTERMSIG(status);
        return 128 + WTERMSIG(status);
    }
    return kChildGone;
}

void reapInBackground(pid_t pid)
{
    if (pid > 0)
        std::thread([pid] { reapChild(pid, true); }).detach();
}

bool waitReadable(int fd, int timeoutMs)
{
    pollfd entry{fd, POLLIN, 0};
    int result;
    do {
        result = ::poll(&entry, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

bool waitChildEnd(const SpawnedChild &child, int timeoutMs)
{
    if (child.pidFd >= 0)
        return waitReadable(child.pidFd, timeoutMs);
    // Without a pid there is nothing to wait for, so the child counts as ended.
    if (child.pid <= 0)
        return true;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (childHasEnded(child.pid))
            return true;
        // Without a limit, each round sleeps 10 ms indefinitely. With 25 ms, the sleeps are 10, 10
        // and then about 5 ms.
        const qint64 left = timeoutMs < 0 ? kEndPollMs : timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        ::poll(nullptr, 0, int(qMin<qint64>(left, kEndPollMs)));
    }
}

QString systemErrorMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
