/*
 * Maps each FailureCause to a stable text key and back, using one shared table searched linearly
 * in both directions.
 */
#include "diagnosis/FailureCause.h"

#include <array>
#include <utility>

namespace {

// One row per enumerator, 22 in all. Both directions read this table, so adding a cause here keeps
// failureCauseKey and failureCauseFromKey in step.
const std::array<std::pair<FailureCause, const char16_t *>, 22> kKeys = {{
    {FailureCause::Offline, u"offline"},
    {FailureCause::Forbidden, u"forbidden"},
    {FailureCause::NotFound, u"not-found"},
    {FailureCause::RateLimited, u"rate-limited"},
    {FailureCause::BotCheck, u"bot-check"},
    {FailureCause::AgeRestricted, u"age-restricted"},
    {FailureCause::Private, u"private"},
    {FailureCause::Unavailable, u"unavailable"},
    {FailureCause::FormatGone, u"format-gone"},
    {FailureCause::ExtractorOutdated, u"extractor-outdated"},
    {FailureCause::JsRuntimeMissing, u"js-runtime-missing"},
    {FailureCause::UnknownOption, u"unknown-option"},
    {FailureCause::DiskFull, u"disk-full"},
    {FailureCause::PermissionDenied, u"permission-denied"},
    {FailureCause::ConverterFailed, u"converter-failed"},
    {FailureCause::ExtractorKilled, u"extractor-killed"},
    {FailureCause::ConverterKilled, u"converter-killed"},
    {FailureCause::ConverterStalled, u"converter-stalled"},
    {FailureCause::PlacementFailed, u"placement-failed"},
    {FailureCause::LoginRequired, u"login-required"},
    {FailureCause::CookiesUnreadable, u"cookies-unreadable"},
    {FailureCause::Unknown, u"unknown"},
}};

} // namespace

QString failureCauseKey(FailureCause cause)
{
    for (const auto &[known, key] : kKeys) {
        if (known == cause)
            return QString::fromUtf16(key);
    }
    // Reached only for a value missing from the table; it gives the same key as
    // FailureCause::Unknown.
    return QStringLiteral("unknown");
}

std::optional<FailureCause> failureCauseFromKey(const QString &key)
{
    for (const auto &[cause, name] : kKeys) {
        // The comparison is exact and case-sensitive: "Offline" is not recognised, while "unknown"
        // maps back to FailureCause::Unknown.
        if (key == QString::fromUtf16(name))
            return cause;
    }
    // A key that no row names returns nothing rather than Unknown, so callers can tell a bad key
    // from the key of the Unknown cause.
    return std::nullopt;
}
