/*
 * Declares the settings and result types of a console-program runner and the runner class itself.
 * Public fields describe a run before Execute is called. The two time limits are set through
 * setters that turn zero into a default. The process id, exit code, error and timing values are
 * only read back through getters. Terminate only raises a private flag, and the three
 * std::function members are the runner's report hooks.
 */
#pragma once

#include <QString>

#include <functional>

struct SpawnedChild;

enum TPJConsoleAppPriority { cpDefault, cpHigh, cpNormal, cpIdle, cpRealTime };
enum TPJConsoleColor {
    ccBlack, ccNavy, ccGreen, ccTeal, ccMaroon, ccPurple, ccOlive, ccSilver,
    ccGray, ccBlue, ccLime, ccAqua, ccRed, ccFuchsia, ccYellow, ccWhite
};
struct TPJConsoleColors {
    TPJConsoleColor Foreground = ccWhite;
    TPJConsoleColor Background = ccBlack;
};
struct TPJSize {
    int Width = 0;
    int Height = 0;
};
struct TPJPoint {
    int X = -1;
    int Y = -1;
};

inline constexpr quint32 INFINITE = 0xFFFFFFFFu;
inline constexpr quint32 kAppTimedOut = 0x20000001u;
inline constexpr quint32 kAppTerminated = 0x20000002u;

// Runs one console program to its end on the calling thread, waking every time slice to call
// OnWork, with an optional time limit. The console-window settings have no meaning for
// children without a console window; they are kept and ignored.
class TPJCustomConsoleApp {
public:
    TPJCustomConsoleApp() = default;
    virtual ~TPJCustomConsoleApp() = default;
    TPJCustomConsoleApp(const TPJCustomConsoleApp &) = delete;
    TPJCustomConsoleApp &operator=(const TPJCustomConsoleApp &) = delete;

    QString CommandLine;
    QString CurrentDir;
    bool KillTimedOutProcess = true;
    bool Visible = false;
    // Descriptors start at -1, the same value TPJPipe holds for an end it no longer has.
    int StdIn = -1;
    int StdOut = -1;
    int StdErr = -1;
    bool UseNewConsole = false;
    TPJConsoleAppPriority Priority = cpDefault;
    QString ConsoleTitle;
    TPJConsoleColors ConsoleColors;
    TPJSize ScreenBufferSize;
    TPJSize WindowSize;
    TPJPoint WindowPosition;

    quint32 MaxExecTime() const { return maxExecTime_; }
    // Zero is not kept as a limit. setMaxExecTime(0) leaves MaxExecTime() at 60000, while any
    // other value, INFINITE included, is stored as given.
    void setMaxExecTime(quint32 milliseconds) { maxExecTime_ = milliseconds == 0 ? 60000 : milliseconds; }
    quint32 TimeSlice() const { return timeSlice_; }
    // Likewise a zero slice becomes 50 ms, so the interval between OnWork calls is never zero.
    void setTimeSlice(quint32 milliseconds) { timeSlice_ = milliseconds == 0 ? 50 : milliseconds; }

    qint64 ProcessId() const { return processId_; }
    quint32 ExitCode() const { return exitCode_; }
    quint32 ErrorCode() const { return errorCode_; }
    const QString &ErrorMessage() const { return errorMessage_; }
    quint32 ElapsedTime() const { return elapsedTime_; }
    quint32 TimeToLive() const { return timeToLive_; }

    std::function<void(TPJCustomConsoleApp *sender)> OnStart;
    std::function<void(TPJCustomConsoleApp *sender)> OnWork;
    std::function<void(TPJCustomConsoleApp *sender)> OnComplete;

    bool Execute();
    bool Execute(const QString &commandLine, const QString &currentDir);
    // Only sets terminateRequested_; nothing is sent to the child from this call.
    void Terminate() { terminateRequested_ = true; }

private:
    bool waitLoop(const SpawnedChild &child);
    void recordOwnError(quint32 code);

    quint32 maxExecTime_ = 60000;
    quint32 timeSlice_ = 50;
    qint64 processId_ = 0;
    quint32 exitCode_ = 0;
    quint32 errorCode_ = 0;
    QString errorMessage_;
    quint32 elapsedTime_ = 0;
    quint32 timeToLive_ = 0;
    bool terminateRequested_ = false;
};

// Adds nothing to TPJCustomConsoleApp and is the concrete class to instantiate.
class TPJConsoleApp : public TPJCustomConsoleApp {};
