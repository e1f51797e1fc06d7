#include "platform/ChildSpawn.h"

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

#include <vector>

extern char **environ;

namespace {

class SpawnSetup {
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

} // namespace

SpawnedChild spawnChild(const SpawnRequest &request)
{
    SpawnedChild child;
    if (request.arguments.isEmpty() || request.arguments.first().isEmpty()) {
        child.error = ENOENT;
        return child;
    }

    std::vector<QByteArray> argumentBytes;
    for (const QString &argument : request.arguments)
        argumentBytes.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &bytes : argumentBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> variableBytes;
    std::vector<char *> envp;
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
    const int standard[3] = {request.standardInput, request.standardOutput, request.standardError};
    for (int target = 0; target < 3; ++target) {
        if (standard[target] >= 0)
            posix_spawn_file_actions_adddup2(&setup.actions, standard[target], target);
        else
            posix_spawn_file_actions_addopen(&setup.actions, target, "/dev/null", target == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    QByteArray folder;
    if (!request.workingFolder.isEmpty()) {
        folder = QFile::encodeName(request.workingFolder);
        posix_spawn_file_actions_addchdir_np(&setup.actions, folder.constData());
    }

    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signalNumber : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
        sigaddset(&defaults, signalNumber);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF
                                                    | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_USEVFORK);

    pid_t pid = -1;
    const int result = posix_spawnp(&pid, argv.front(), &setup.actions, &setup.attributes, argv.data(),
                                    envp.empty() ? environ : envp.data());
    if (result != 0) {
        child.error = result;
        return child;
    }
    child.pid = pid;
    child.pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
    return child;
}

void killProcessGroup(pid_t pid)
{
    if (pid > 0)
        ::kill(-pid, SIGKILL);
}

int reapChild(pid_t pid, bool wait)
{
    int status = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == 0)
        return kChildRunning;
    if (reaped != pid)
        return kChildGone;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return kChildGone;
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

QString systemErrorMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
