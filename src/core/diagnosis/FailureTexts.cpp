/*
 * Turns a Diagnosis into the two lines shown under a failure, a cause and a fix, each a language
 * text looked up by key and filled in by formatTemplate. keysOf pairs each FailureCause with its
 * cause key and fix key. explainFailure then swaps in a more specific key where the diagnosis
 * allows it: an exit status, a kill by SIGKILL, a converter's last words, a sign-in that was used,
 * or a runtime found but unused. It fills the placeholders with the detail line or the extractor's
 * version. The LanguageTexts overload only adapts its texts to the key-lookup form.
 */
#include "diagnosis/FailureTexts.h"

#include "settings/LanguageFiles.h"
#include "settings/LanguageKeys.h"
#include "settings/TextTemplate.h"

#include <csignal>

namespace {

// Holds references to the key strings rather than copies, so it stays valid only while those
// strings live; explainFailure copies the cause key into its own QString before it may replace it.
struct CauseKeys {
    const QString &cause;
    const QString &fix;
};

// Every listed cause has its own cause key; ExtractorKilled and ConverterKilled share one fix key,
// and Unknown, like any value outside the switch, falls through to the Unknown pair after it.
CauseKeys keysOf(FailureCause cause)
{
    switch (cause) {
    case FailureCause::Offline: return {Key::Str_FailureCause_Offline, Key::Str_FailureFix_Offline};
    case FailureCause::Forbidden: return {Key::Str_FailureCause_Forbidden, Key::Str_FailureFix_Forbidden};
    case FailureCause::NotFound: return {Key::Str_FailureCause_NotFound, Key::Str_FailureFix_NotFound};
    case FailureCause::RateLimited: return {Key::Str_FailureCause_RateLimited, Key::Str_FailureFix_RateLimited};
    case FailureCause::BotCheck: return {Key::Str_FailureCause_BotCheck, Key::Str_FailureFix_BotCheck};
    case FailureCause::AgeRestricted: return {Key::Str_FailureCause_AgeRestricted, Key::Str_FailureFix_AgeRestricted};
    case FailureCause::Private: return {Key::Str_FailureCause_Private, Key::Str_FailureFix_Private};
    case FailureCause::Unavailable: return {Key::Str_FailureCause_Unavailable, Key::Str_FailureFix_Unavailable};
    case FailureCause::FormatGone: return {Key::Str_FailureCause_FormatGone, Key::Str_FailureFix_FormatGone};
    case FailureCause::ExtractorOutdated: return {Key::Str_FailureCause_ExtractorOutdated,
                                              Key::Str_FailureFix_ExtractorOutdated};
    case FailureCause::JsRuntimeMissing: return {Key::Str_FailureCause_JsRuntimeMissing,
                                             Key::Str_FailureFix_JsRuntimeMissing};
    case FailureCause::UnknownOption: return {Key::Str_FailureCause_UnknownOption, Key::Str_FailureFix_UnknownOption};
    case FailureCause::DiskFull: return {Key::Str_FailureCause_DiskFull, Key::Str_FailureFix_DiskFull};
    case FailureCause::PermissionDenied: return {Key::Str_FailureCause_PermissionDenied,
                                             Key::Str_FailureFix_PermissionDenied};
    case FailureCause::ConverterFailed: return {Key::Str_FailureCause_ConverterFailed,
                                            Key::Str_FailureFix_ConverterFailed};
    case FailureCause::ExtractorKilled: return {Key::Str_FailureCause_ExtractorKilled, Key::Str_FailureFix_Killed};
    case FailureCause::ConverterKilled: return {Key::Str_FailureCause_ConverterKilled, Key::Str_FailureFix_Killed};
    case FailureCause::ConverterStalled: return {Key::Str_FailureCause_ConverterStalled,
                                             Key::Str_FailureFix_ConverterStalled};
    case FailureCause::PlacementFailed: return {Key::Str_FailureCause_PlacementFailed,
                                            Key::Str_FailureFix_PlacementFailed};
    case FailureCause::LoginRequired: return {Key::Str_FailureCause_LoginRequired, Key::Str_FailureFix_LoginRequired};
    case FailureCause::CookiesUnreadable: return {Key::Str_FailureCause_CookiesUnreadable,
                                              Key::Str_FailureFix_CookiesUnreadable};
    case FailureCause::Unknown: break;
    }
    return {Key::Str_FailureCause_Unknown, Key::Str_FailureFix_Unknown};
}

} // namespace

FailureExplanation explainFailure(const Diagnosis &diagnosis, const FixContext &context, const LanguageTexts &texts)
{
    // The lambda captures texts by reference, and it is only called during this call, so that
    // reference never outlives texts.
    return explainFailure(diagnosis, context, [&texts](const QString &key) { return texts.text(key); });
}

FailureExplanation explainFailure(const Diagnosis &diagnosis, const FixContext &context,
                                  const std::function<QString(const QString &key)> &text)
{
    // The version fills the fix templates; without one, the language's own text for an unknown
    // version is used instead.
    const QString version = context.extractorVersion.isEmpty() ? text(Key::Str_FailureVersionUnknown)
                                                               : context.extractorVersion;
    // keysOf gives the default pair; the cause key may still be replaced below, while the fix key
    // is used only when neither the sign-in nor the runtime variant applies.
    const CauseKeys keys = keysOf(diagnosis.cause);
    FailureExplanation explanation;
    QString causeKey = keys.cause;
    QString detail = diagnosis.lastLine;
    // An Unknown cause with no last line falls back on the exit status: exitCode 2 picks the
    // ExtractorStatus text with detail "2", while exitCode 0 leaves the empty explanation returned
    // just below.
    if (diagnosis.cause == FailureCause::Unknown && detail.isEmpty() && diagnosis.exitCode != 0) {
        causeKey = Key::Str_FailureCause_ExtractorStatus;
        detail = QString::number(diagnosis.exitCode);
    } else if (diagnosis.cause == FailureCause::Unknown && detail.isEmpty()) {
        return explanation; // a run that said nothing at all leaves nothing to show as its cause
    }
    // The out-of-memory killer ends its victims with SIGKILL.
    if (diagnosis.signal == SIGKILL && diagnosis.cause == FailureCause::ExtractorKilled)
        causeKey = Key::Str_FailureCause_ExtractorKilledMemory;
    else if (diagnosis.signal == SIGKILL && diagnosis.cause == FailureCause::ConverterKilled)
        causeKey = Key::Str_FailureCause_ConverterKilledMemory;
    else if (diagnosis.cause == FailureCause::ConverterFailed && !diagnosis.lastLine.isEmpty())
        causeKey = Key::Str_FailureCause_ConverterFailedWhy;
    // The cause template gets the detail, which is the diagnosis's last line or the exit code
    // chosen above, as its only argument; the SIGKILL and converter variants reuse the same
    // detail.
    explanation.cause = formatTemplate(text(causeKey), {detail});
    // A sign-in that was used and still met the cause has most likely expired.
    if (signInMayFix(diagnosis.cause) && !context.signedInBrowser.isEmpty())
        explanation.fix = formatTemplate(text(Key::Str_FailureFix_SignInExpired), {context.signedInBrowser});
    else if (diagnosis.cause == FailureCause::JsRuntimeMissing && !context.javaScriptRuntime.isEmpty())
        explanation.fix =
            formatTemplate(text(Key::Str_FailureFix_JsRuntimeUnused), {context.javaScriptRuntime, version});
    else
        explanation.fix = formatTemplate(text(keys.fix), {version});
    return explanation;
}
