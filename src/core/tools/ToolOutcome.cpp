/*
 * Turns each ToolFailure into a short lower-case word, hyphenated where it has two parts: DiskFull
 * becomes "disk-full", and None becomes "none".
 */
#include "tools/ToolOutcome.h"

QString toolFailureName(ToolFailure failure)
{
    switch (failure) {
    case ToolFailure::None: return QStringLiteral("none");
    case ToolFailure::Folder: return QStringLiteral("folder");
    case ToolFailure::Network: return QStringLiteral("network");
    case ToolFailure::HttpStatus: return QStringLiteral("http-status");
    case ToolFailure::Release: return QStringLiteral("release");
    case ToolFailure::Size: return QStringLiteral("size");
    case ToolFailure::Signature: return QStringLiteral("signature");
    case ToolFailure::Checksum: return QStringLiteral("checksum");
    case ToolFailure::Downgrade: return QStringLiteral("downgrade");
    case ToolFailure::Unpack: return QStringLiteral("unpack");
    case ToolFailure::SelfTest: return QStringLiteral("self-test");
    case ToolFailure::DiskFull: return QStringLiteral("disk-full");
    case ToolFailure::Install: return QStringLiteral("install");
    case ToolFailure::Revert: return QStringLiteral("revert");
    }
    // Reached only for a value outside the listed enumerators, such as one cast from an integer,
    // which gives an empty string.
    return {};
}
