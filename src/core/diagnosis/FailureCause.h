#pragma once

#include <QString>

#include <optional>

// Why a failed analysis or download failed, as far as its output tells.
enum class FailureCause {
    Offline,            // the name did not resolve, or the connection failed or dropped
    Forbidden,          // HTTP 403
    NotFound,           // HTTP 404, or the video was removed
    RateLimited,        // HTTP 429, too many requests
    BotCheck,           // the service asks to sign in to confirm the user is not a bot
    AgeRestricted,      // the service asks to sign in to confirm the user's age
    Private,            // a private video
    Unavailable,        // unavailable, blocked in the user's country, a live event not started
    FormatGone,         // the requested format does not exist (any more)
    ExtractorOutdated,  // the extractor can no longer read the site
    JsRuntimeMissing,   // the extractor needs a JavaScript runtime it cannot find
    UnknownOption,      // the extractor refused an option it does not know: it is older than Vellora expects
    DiskFull,
    PermissionDenied,
    ConverterFailed,    // the converter ended without a usable file
    ExtractorKilled,    // a signal ended the extractor
    ConverterKilled,    // a signal ended the converter
    ConverterStalled,   // the converter showed no sign of work for too long and was ended
    PlacementFailed,    // the finished file could not be given its place in the download folder
    LoginRequired,      // the video is only for signed-in users
    CookiesUnreadable,  // the extractor could not read the chosen browser's cookies
    Unknown,
};

// The stable name of a cause ("offline", "not-found" ...), as vellora-tool prints it.
QString failureCauseKey(FailureCause cause);
std::optional<FailureCause> failureCauseFromKey(const QString &key);
