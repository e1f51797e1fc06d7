#include "diagnosis/FailureTexts.h"

#include "settings/LanguageFiles.h"
#include "settings/LanguageKeys.h"
#include "settings/TextTemplate.h"

namespace {

struct CauseKeys {
    const QString &cause;
    const QString &fix;
};

CauseKeys keysOf(FailureCause cause)
{
    using namespace FailureKeys;
    switch (cause) {
    case FailureCause::Offline: return {CauseOffline, FixOffline};
    case FailureCause::Forbidden: return {CauseForbidden, FixForbidden};
    case FailureCause::NotFound: return {CauseNotFound, FixNotFound};
    case FailureCause::RateLimited: return {CauseRateLimited, FixRateLimited};
    case FailureCause::BotCheck: return {CauseBotCheck, FixBotCheck};
    case FailureCause::AgeRestricted: return {CauseAgeRestricted, FixAgeRestricted};
    case FailureCause::Private: return {CausePrivate, FixPrivate};
    case FailureCause::Unavailable: return {CauseUnavailable, FixUnavailable};
    case FailureCause::FormatGone: return {CauseFormatGone, FixFormatGone};
    case FailureCause::ExtractorOutdated: return {CauseExtractorOutdated, FixExtractorOutdated};
    case FailureCause::JsRuntimeMissing: return {CauseJsRuntimeMissing, FixJsRuntimeMissing};
    case FailureCause::DiskFull: return {CauseDiskFull, FixDiskFull};
    case FailureCause::PermissionDenied: return {CausePermissionDenied, FixPermissionDenied};
    case FailureCause::ConverterFailed: return {CauseConverterFailed, FixConverterFailed};
    case FailureCause::Unknown: break;
    }
    return {CauseUnknown, FixUnknown};
}

} // namespace

FailureExplanation explainFailure(const Diagnosis &diagnosis, const FixContext &context, const LanguageTexts &texts)
{
    return explainFailure(diagnosis, context, [&texts](const QString &key) { return texts.text(key); });
}

FailureExplanation explainFailure(const Diagnosis &diagnosis, const FixContext &context,
                                  const std::function<QString(const QString &key)> &text)
{
    const QString version = context.extractorVersion.isEmpty() ? text(FailureKeys::VersionUnknown)
                                                               : context.extractorVersion;
    const CauseKeys keys = keysOf(diagnosis.cause);
    FailureExplanation explanation;
    explanation.cause = formatTemplate(text(keys.cause), {diagnosis.lastLine});
    if (diagnosis.cause == FailureCause::JsRuntimeMissing && !context.javaScriptRuntime.isEmpty())
        explanation.fix = formatTemplate(text(FailureKeys::FixJsRuntimeUnused), {context.javaScriptRuntime, version});
    else
        explanation.fix = formatTemplate(text(keys.fix), {version});
    return explanation;
}
