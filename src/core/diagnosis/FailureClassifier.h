#pragma once

#include "diagnosis/FailureCause.h"

#include <QString>

// What a failed run's output says about its failure.
struct Diagnosis {
    FailureCause cause = FailureCause::Unknown;
    // The run's own last words: its decisive error message without the extractor's appeal to
    // report the issue, or else its last line; shortened to kLastLineLimit characters. For a
    // tool ended by a signal, the signal; for a failed placement, the system's reason.
    QString lastLine;
    int signal = 0; // the signal that ended the failed tool, 0 when none did
    // The extractor's exit status when it failed without any error message; lastLine is then empty.
    int exitCode = 0;
};

inline constexpr int kLastLineLimit = 300;

// Reads the output of a failed run (the extractor's or the converter's standard output and
// error joined in order, or the HTTP getter's error text) and the final HTTP status of a direct
// download (0 when there is none). A pure function of the two: the extractor's ERROR lines
// decide; its warnings only when the error is the generic "Requested format is not available";
// output without any ERROR line (the converter's, the getter's) is read line by line.
Diagnosis diagnoseFailure(const QString &output, int httpStatus = 0);

// The exit status with which the extractor refuses its command line.
inline constexpr int kExtractorUsageExitCode = 2;

// The same for a failed extractor run with its exit status: a command line the extractor refuses
// because it does not know an option ("no such option", exit status 2) is an unknown option;
// anything else is read as diagnoseFailure reads it. A run that failed by its exit status alone,
// without an ERROR line and ending on its own bracketed status lines ("[download]  42.0% ..."),
// gives no reason: its exit status stands in for one.
Diagnosis diagnoseExtractorFailure(const QString &output, int exitCode);

// True when any line of the output, warnings included, says the extractor could not read a
// browser's cookies.
bool cookiesWereUnreadable(const QString &output);

// The causes a browser's sign-in may remove: the bot check, an age restriction, a private or
// members-only video, a login the video requires.
bool signInMayFix(FailureCause cause);

// The same for a converter run that left no usable file: whatever names no cause of its own is
// the converter's failure.
Diagnosis diagnoseConverterFailure(const QString &output);

// A tool (cause ExtractorKilled or ConverterKilled) that a signal ended: its last words are the
// signal's number and name, "9 (SIGKILL)".
Diagnosis diagnoseKilledTool(FailureCause cause, int signal);

// Placing the finished file failed for the system's reason ("File name too long"); a full disk
// and a refused write keep causes of their own.
Diagnosis diagnosePlacementFailure(const QString &systemReason);
