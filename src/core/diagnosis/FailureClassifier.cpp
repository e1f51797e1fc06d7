/*
 * Turns the output of a failed run into a Diagnosis. The output is split into trimmed lines, and
 * ERROR, WARNING and other lines are sorted apart. A fixed, ordered table of case-insensitive
 * patterns then names the cause, while an HTTP status, when one is known, overrides the text.
 * Wrappers for the extractor, the converter, placement and killed tools adjust the result for
 * their step.
 */
#include "diagnosis/FailureClassifier.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <cstring>

namespace {

// One row per way of failing: the stable parts of the messages that name it. Rows are tried in
// order and the first match wins, so the narrower rows come first (a full disk also makes the
// converter fail; "Requested format is not available" also says "is not available").
struct CausePattern {
    FailureCause cause;
    const char16_t *pattern;
    // Only rows with this flag are tried against warnings, and only after the errors gave
    // FormatGone.
    bool decidesFromWarning; // may turn a generic "Requested format is not available" into itself
};

// What the extractor says when it cannot read a browser's cookies: a missing profile or
// database, a locked database, a keyring it cannot open, cookies it cannot decrypt.
const char16_t kUnreadableCookies[] =
    u"could not find \\w+ cookies database|could not copy .*cookie database|database is locked|"
    u"failed to read from keyring|secretstorage not available|kwallet-query|failed to unlock|"
    u"cannot decrypt v1\\d cookies|failed to decrypt|could not find local state file|"
    u"does not support profiles|unsupported browser";

const CausePattern kPatterns[] = {
    {FailureCause::DiskFull, u"No space left on device|\\[Errno 28\\]|Disk quota exceeded", false},
    {FailureCause::PermissionDenied, u"Permission denied|\\[Errno 13\\]|Read-only file system|\\[Errno 30\\]", false},
    {FailureCause::JsRuntimeMissing,
     u"JavaScript runtime|JS runtime|PhantomJS|challenge solver|install(ing)? (a )?JavaScript", true},
    // A browser's cookies that could not be read explain whatever the site then refused.
    {FailureCause::CookiesUnreadable, kUnreadableCookies, false},
    {FailureCause::BotCheck, u"not a bot", false},
    {FailureCause::AgeRestricted, u"confirm your age|age[- ]restricted|inappropriate for some users", false},
    {FailureCause::Private, u"Private video|video is private|members[- ]only|channel's members|Join this channel",
     false},
    {FailureCause::LoginRequired,
     u"login required|log in to|only available for registered users|granted access to this video", false},
    {FailureCause::RateLimited, u"HTTP Error 429|Too Many Requests|rate[- ]limit", false},
    {FailureCause::Forbidden, u"HTTP Error 403", false},
    {FailureCause::NotFound,
     u"HTTP Error 404|HTTP Error 410|has been removed|no longer available|has been terminated|video does not exist",
     false},
    {FailureCause::FormatGone, u"Requested format (is )?not available", false},
    {FailureCause::Unavailable,
     u"Video unavailable|video is unavailable|is not available|not available in your country|"
     u"blocked (it )?in your country|geo[- ]?restrict|live event will begin|Premieres in|"
     u"has not made this video available",
     false},
    {FailureCause::ExtractorOutdated,
     u"Unable to extract|Failed to extract|Signature extraction failed|signature (function|cipher)|nsig|"
     u"n-parameter|formats have been skipped|formats may be missing|update (yt-dlp|youtube-dl)|outdated|too old",
     true},
    {FailureCause::ConverterFailed,
     u"^Postprocessing|^ffmpeg version|ffmpeg (is )?not (found|installed)|Conversion failed|"
     u"Error opening (input|output)|Invalid data found when processing input|Error while (de|en)coding|"
     u"does not contain any stream|Could not write header|Error initializing output stream",
     false},
    {FailureCause::Offline,
     u"Name or service not known|name resolution|nodename nor servname|getaddrinfo|Failed to resolve|"
     u"No address associated|Could not resolve|Couldn't resolve|Server returned nothing|Connection refused|Couldn't connect|Failed to connect|"
     u"Network is unreachable|No route to host|Connection reset|Connection aborted|Remote end closed|"
     u"RemoteDisconnected|Empty reply from server|IncompleteRead|Downloaded \\d+ bytes, expected \\d+ bytes|"
     u"bytes read, \\d+ more expected|Transferred a partial file|Failure when receiving data|timed out|"
     u"Recv failure|unable to connect",
     false},
};

struct CompiledPattern {
    FailureCause cause;
    QRegularExpression expression;
    bool decidesFromWarning;
};

const QList<CompiledPattern> &compiledPatterns()
{
    // Compiled once, on first use; C++ guarantees this static is initialised only once even with
    // several threads.
    static const QList<CompiledPattern> compiled = [] {
        QList<CompiledPattern> list;
        for (const CausePattern &row : kPatterns)
            list.append({row.cause,
                         QRegularExpression(QString::fromUtf16(row.pattern), QRegularExpression::CaseInsensitiveOption),
                         row.decidesFromWarning});
        return list;
    }();
    return compiled;
}

// The extractor closes every unexpected error with an appeal to report it and to update; that
// appeal names no cause and is cut off before matching.
QString withoutReportAppeal(QString message)
{
    static const QRegularExpression appeal(
        QStringLiteral("[;.]?\\s*(please report this issue|Confirm you are on the latest version|"
                       "Make sure you are using the latest version).*$"),
        QRegularExpression::CaseInsensitiveOption);
    // "Unable to extract x; please report this issue on …" becomes "Unable to extract x".
    // Everything from the appeal to the end of the line is dropped.
    message.remove(appeal);
    return message.trimmed();
}

QStringList outputLines(const QString &output)
{
    // Lone carriage returns count as line ends, so progress lines rewritten in place become
    // separate lines.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString &line : output.split(lineEnd)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

// Message of a line with the given prefix ("ERROR:"), or a null string. A message that only
// starts on the next line (the extractor prints "ERROR: " and a carriage return before some
// messages) is read together with that line.
QString prefixedMessage(const QStringList &lines, qsizetype index, QLatin1StringView prefix)
{
    const QString &line = lines.at(index);
    if (!line.startsWith(prefix))
        return {};
    const QString message = line.mid(prefix.size()).trimmed();
    if (message.isEmpty() && index + 1 < lines.size())
        return withoutReportAppeal(lines.at(index + 1));
    // A null result means the line lacks the prefix. An empty but non-null result means the prefix
    // stood alone at the end of the output. The line borrowed from the next index is still visited
    // on its own by the caller's loop.
    return message.isEmpty() ? QStringLiteral("") : withoutReportAppeal(message);
}

std::optional<FailureCause> firstMatch(const QStringList &messages, bool warningsOnly)
{
    // The outer loop runs over rows, so the earliest row that matches any message wins. With
    // errors "HTTP Error 403" and "No space left on device", the result is DiskFull.
    for (const CompiledPattern &row : compiledPatterns()) {
        if (warningsOnly && !row.decidesFromWarning)
            continue;
        for (const QString &message : messages) {
            if (row.expression.match(message).hasMatch())
                return row.cause;
        }
    }
    return std::nullopt;
}

std::optional<FailureCause> causeOfStatus(int httpStatus)
{
    switch (httpStatus) {
    case 403: return FailureCause::Forbidden;
    case 404:
    case 410: return FailureCause::NotFound;
    case 429: return FailureCause::RateLimited;
    default: return std::nullopt;
    }
}

QString shortened(const QString &text)
{
    // A 400-character text is cut to 299 characters plus "…", which makes 300.
    return text.size() <= kLastLineLimit ? text : text.left(kLastLineLimit - 1) + QChar(0x2026);
}

// A full disk and a refused write keep their causes; anything else is the given step's failure.
Diagnosis diagnoseStepFailure(const QString &text, FailureCause stepCause)
{
    // Called without an HTTP status, so only the text decides.
    Diagnosis diagnosis = diagnoseFailure(text);
    if (diagnosis.cause != FailureCause::DiskFull && diagnosis.cause != FailureCause::PermissionDenied)
        diagnosis.cause = stepCause;
    return diagnosis;
}

} // namespace

Diagnosis diagnoseFailure(const QString &output, int httpStatus)
{
    const QStringList lines = outputLines(output);
    QStringList errors;
    QStringList warnings;
    QStringList others;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // An ERROR line with no message is not collected at all, neither as an error nor as
        // another line.
        if (const QString error = prefixedMessage(lines, i, QLatin1StringView("ERROR:")); !error.isNull()) {
            if (!error.isEmpty())
                errors.append(error);
        } else if (const QString warning = prefixedMessage(lines, i, QLatin1StringView("WARNING:"));
                   !warning.isNull()) {
            warnings.append(warning);
        } else if (!lines.at(i).startsWith(QLatin1StringView("[debug]"))) {
            others.append(lines.at(i));
        }
    }

    Diagnosis diagnosis;
    // Priority: the last error, else the last line of any kind, else just the HTTP status.
    if (!errors.isEmpty())
        diagnosis.lastLine = shortened(errors.constLast());
    else if (!lines.isEmpty())
        diagnosis.lastLine = shortened(lines.constLast());
    else if (httpStatus > 0)
        diagnosis.lastLine = QStringLiteral("HTTP %1").arg(httpStatus);

    // A status of 403, 404, 410 or 429 decides before any text is read; lastLine is still filled
    // in from the text.
    if (const std::optional<FailureCause> statusCause = causeOfStatus(httpStatus)) {
        diagnosis.cause = *statusCause;
        return diagnosis;
    }
    // Lines outside ERROR and WARNING decide only when there is no ERROR message at all; warnings
    // never decide here.
    const QStringList &decisive = errors.isEmpty() ? others : errors;
    diagnosis.cause = firstMatch(decisive, false).value_or(FailureCause::Unknown);
    if (diagnosis.cause == FailureCause::FormatGone)
        diagnosis.cause = firstMatch(warnings, true).value_or(FailureCause::FormatGone);
    return diagnosis;
}

Diagnosis diagnoseExtractorFailure(const QString &output, int exitCode)
{
    Diagnosis diagnosis = diagnoseFailure(output);
    // Unlike the table, this pattern is case-sensitive.
    static const QRegularExpression unknownOption(QStringLiteral("\\bno such option\\b"));
    const QStringList lines = outputLines(output);
    // The unknown-option check runs only for exit status 2; it replaces both the cause and
    // lastLine with the matching line.
    if (exitCode == kExtractorUsageExitCode) {
        for (const QString &line : lines) {
            if (unknownOption.match(line).hasMatch()) {
                diagnosis.cause = FailureCause::UnknownOption;
                diagnosis.lastLine = shortened(line);
                return diagnosis;
            }
        }
    }
    // The exit status stands in for a reason only when the cause is Unknown, the exit status is
    // non-zero and lastLine is empty or begins with "[".
    if (diagnosis.cause != FailureCause::Unknown || exitCode == 0
        || !(diagnosis.lastLine.isEmpty() || diagnosis.lastLine.startsWith(u'[')))
        return diagnosis;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Any ERROR line, even one with an empty message, keeps the diagnosis as it is.
        if (!prefixedMessage(lines, i, QLatin1StringView("ERROR:")).isNull())
            return diagnosis;
    }
    // For example, output ending in "[download]  42.0% …" with exit status 1 reaches this point,
    // leaving an empty lastLine and exitCode 1.
    diagnosis.lastLine.clear();
    diagnosis.exitCode = exitCode;
    return diagnosis;
}

bool cookiesWereUnreadable(const QString &output)
{
    // Uses the same pattern as the CookiesUnreadable row but searches the whole output, warnings
    // included.
    static const QRegularExpression unreadable(QString::fromUtf16(kUnreadableCookies),
                                               QRegularExpression::CaseInsensitiveOption);
    return unreadable.match(output).hasMatch();
}

bool signInMayFix(FailureCause cause)
{
    return cause == FailureCause::BotCheck || cause == FailureCause::AgeRestricted || cause == FailureCause::Private
        || cause == FailureCause::LoginRequired;
}

Diagnosis diagnoseConverterFailure(const QString &output)
{
    return diagnoseStepFailure(output, FailureCause::ConverterFailed);
}

Diagnosis diagnoseKilledTool(FailureCause cause, int signal)
{
    Diagnosis diagnosis;
    diagnosis.cause = cause;
    diagnosis.signal = signal;
    // sigabbrev_np returns null for a number it does not know; only the number is shown then.
    const char *name = ::sigabbrev_np(signal);
    diagnosis.lastLine = name ? QStringLiteral("%1 (SIG%2)").arg(signal).arg(QLatin1StringView(name))
                              : QString::number(signal);
    return diagnosis;
}

Diagnosis diagnosePlacementFailure(const QString &systemReason)
{
    // The reason text is read like any other output, so "No space left on device" keeps DiskFull.
    return diagnoseStepFailure(systemReason, FailureCause::PlacementFailed);
}
