#pragma once

#include <QString>

// The stages a tool update passes through, in order, as its progress reports them.
enum class ToolPhase { Release, Download, Verify, SelfTest, Install };

// What went wrong, named so the user can tell a network fault from a bad release.
enum class ToolFailure {
    None,
    Folder,     // the tools folder cannot be used
    Network,    // no answer, a stalled or broken transfer, a refused address
    HttpStatus, // the server answered with an error status
    Release,    // the release description lacks what is needed
    Size,       // a file is larger than allowed
    Signature,  // the signature of the checksums is not good
    Checksum,   // the file differs from its published checksum
    Downgrade,  // the release is older than the tool in use
    Unpack,     // the archive is not as expected
    SelfTest,   // the new tool does not run or reports another version
    DiskFull,   // the disk or the file size limit is full
    Install,    // the new file cannot be put in place
    Revert,     // there is nothing to go back to, or it cannot be swapped
};

// "network", "http-status", "size", "self-test", "disk-full" ...: the step named on standard
// error by vellora-tool and in logs.
QString toolFailureName(ToolFailure failure);

// The end of an update, install or revert.
struct ToolOutcome {
    ToolFailure failure = ToolFailure::None;
    QString reason;     // for the user: what failed and why
    QString version;    // the version now in place (on success)
    bool upToDate = false; // success without change: the release is the version in use

    bool ok() const { return failure == ToolFailure::None; }
    static ToolOutcome failed(ToolFailure failure, const QString &reason) { return {failure, reason, {}, false}; }
};
