#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// Starting and ending child programs. A child runs in a process group of its own, so that it
// and everything it starts can be ended together; it sees only its three standard
// descriptors, and the null device stands in for any of them not given.
struct SpawnRequest {
    QStringList arguments;     // program first; a name without "/" is looked up in PATH
    QString workingFolder;     // empty: the caller's
    QStringList addedVariables; // NAME=value entries appended to the caller's environment
    int standardInput = -1;
    int standardOutput = -1;
    int standardError = -1;
};

struct SpawnedChild {
    pid_t pid = -1;
    int pidFd = -1; // readable once the child has ended; -1 where the system has no pidfd_open
    int error = 0;  // errno of a failed start, a refused set-up step included
};

SpawnedChild spawnChild(const SpawnRequest &request);

// Kills the child's whole process group. Only while the child is not yet collected: until then
// it holds the group's id, which afterwards may name another group of the user's processes. So
// a child is collected after this, also when it ended by itself, so that nothing it started
// outlives it.
void killProcessGroup(pid_t pid);

// Collects the ended child; returns its exit code (128 + signal when killed), kChildRunning
// when it has not ended yet and wait is false, or kChildGone when it was collected before.
// With signal given, the signal that ended the child goes there, 0 when it exited by itself.
inline constexpr int kChildRunning = -1;
inline constexpr int kChildGone = -2;
int reapChild(pid_t pid, bool wait, int *signal = nullptr);

// Collects the child on a thread of its own whenever it ends: for a child that a kill did not
// end in time, such as one stuck in a hung file system.
void reapInBackground(pid_t pid);

// Waits up to timeoutMs (negative: without limit) for the child to end, without collecting
// it: on its process descriptor, or, without one, by looking every few milliseconds.
bool waitChildEnd(const SpawnedChild &child, int timeoutMs);

// Starts children without a process descriptor, as on a system without pidfd_open.
void disablePidFdsForTesting(bool disabled);

// Waits up to timeoutMs (negative: without limit) for a descriptor to become readable.
bool waitReadable(int fd, int timeoutMs);

QString systemErrorMessage(int error);
