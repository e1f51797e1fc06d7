#pragma once

#include <QList>
#include <QString>

// Every text a language file supplies, with the number of arguments the program fills into
// it (0 for plain texts).
struct LanguageKey {
    QString name;
    int arguments = 0;
};

const QList<LanguageKey> &languageKeys();

// Failure diagnosis: the cause and the fix that follow a failure's headline.
namespace FailureKeys {
inline const QString CauseOffline = QStringLiteral("Str_FailureCause_Offline");
inline const QString CauseForbidden = QStringLiteral("Str_FailureCause_Forbidden");
inline const QString CauseNotFound = QStringLiteral("Str_FailureCause_NotFound");
inline const QString CauseRateLimited = QStringLiteral("Str_FailureCause_RateLimited");
inline const QString CauseBotCheck = QStringLiteral("Str_FailureCause_BotCheck");
inline const QString CauseAgeRestricted = QStringLiteral("Str_FailureCause_AgeRestricted");
inline const QString CausePrivate = QStringLiteral("Str_FailureCause_Private");
inline const QString CauseUnavailable = QStringLiteral("Str_FailureCause_Unavailable");
inline const QString CauseFormatGone = QStringLiteral("Str_FailureCause_FormatGone");
inline const QString CauseExtractorOutdated = QStringLiteral("Str_FailureCause_ExtractorOutdated");
inline const QString CauseJsRuntimeMissing = QStringLiteral("Str_FailureCause_JsRuntimeMissing");
inline const QString CauseDiskFull = QStringLiteral("Str_FailureCause_DiskFull");
inline const QString CausePermissionDenied = QStringLiteral("Str_FailureCause_PermissionDenied");
inline const QString CauseConverterFailed = QStringLiteral("Str_FailureCause_ConverterFailed");
inline const QString CauseUnknown = QStringLiteral("Str_FailureCause_Unknown"); // the run's last line
inline const QString FixOffline = QStringLiteral("Str_FailureFix_Offline");
inline const QString FixForbidden = QStringLiteral("Str_FailureFix_Forbidden");
inline const QString FixNotFound = QStringLiteral("Str_FailureFix_NotFound");
inline const QString FixRateLimited = QStringLiteral("Str_FailureFix_RateLimited");
inline const QString FixBotCheck = QStringLiteral("Str_FailureFix_BotCheck");
inline const QString FixAgeRestricted = QStringLiteral("Str_FailureFix_AgeRestricted");
inline const QString FixPrivate = QStringLiteral("Str_FailureFix_Private");
inline const QString FixUnavailable = QStringLiteral("Str_FailureFix_Unavailable");
inline const QString FixFormatGone = QStringLiteral("Str_FailureFix_FormatGone");
inline const QString FixExtractorOutdated = QStringLiteral("Str_FailureFix_ExtractorOutdated"); // version
// No JavaScript runtime on PATH: extractor version.
inline const QString FixJsRuntimeMissing = QStringLiteral("Str_FailureFix_JsRuntimeMissing");
// A runtime is on PATH but the extractor does not use it: runtime, extractor version.
inline const QString FixJsRuntimeUnused = QStringLiteral("Str_FailureFix_JsRuntimeUnused");
inline const QString FixDiskFull = QStringLiteral("Str_FailureFix_DiskFull");
inline const QString FixPermissionDenied = QStringLiteral("Str_FailureFix_PermissionDenied");
inline const QString FixConverterFailed = QStringLiteral("Str_FailureFix_ConverterFailed");
inline const QString FixUnknown = QStringLiteral("Str_FailureFix_Unknown"); // extractor version
inline const QString VersionUnknown = QStringLiteral("Str_FailureVersionUnknown");
} // namespace FailureKeys
