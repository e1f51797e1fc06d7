/*
 * Decides at start whether the process may run. checkOperatingSystem sorts the system version into
 * three outcomes. checkComponents and the per-tool checks return a StartupRefusal, an exit code
 * with a user message, or nothing when all is in place. Each tool check goes through checkTool,
 * which first tests that the file exists and then compares its digest with the one this build
 * ships. Paths are made by plain concatenation, so each folder string must already end with a
 * separator.
 */
#include "app/StartupChecks.h"

#include "app/FileDigest.h"

#include <BuildDigests.h>

#include <QFileInfo>

OsCheckOutcome checkOperatingSystem(unsigned major, unsigned minor, unsigned build)
{
    // 6.1.7600 written digit after digit gives 617600; this is the only value that asks for the
    // service pack instead of refusing outright.
    constexpr quint64 kWindows7WithoutServicePack = 617600;
    // No separators are put between the parts, so the digit count matters. 6.0.6002 gives 606002,
    // below the limit, so it is refused. 10.0.19045 gives 10019045, above the limit, so it passes.
    const QString digits = QString::number(major) + QString::number(minor) + QString::number(build);
    bool fits = false;
    // toULongLong clears fits when the digits exceed what a quint64 can hold; such a string is
    // taken as a recent system.
    const quint64 number = digits.toULongLong(&fits);
    if (!fits)
        return OsCheckOutcome::Supported; // more digits than any old system could have
    if (number < kWindows7WithoutServicePack)
        return OsCheckOutcome::Unsupported;
    if (number == kWindows7WithoutServicePack)
        return OsCheckOutcome::NeedsServicePack;
    return OsCheckOutcome::Supported;
}

ComponentDigests ComponentDigests::shipped()
{
    // Digests of the converter and the extractor as compiled into this build, read as Latin-1
    // text.
    return {QString::fromLatin1(BuildDigests::kConverter), QString::fromLatin1(BuildDigests::kExtractor)};
}

QString componentMissingMessage(const QString &applicationFolder)
{
    return QStringLiteral("A required component is not found in \"") + applicationFolder
        + QStringLiteral("\"\n\nPlease reinstall the application.");
}

QString componentCorruptMessage(const QString &applicationFolder)
{
    return QStringLiteral("A required component is corrupt or was modified in \"") + applicationFolder
        + QStringLiteral("\"\n\nPlease reinstall the application.");
}

namespace {

std::optional<StartupRefusal> checkTool(const AppFolders &folders, const QString &fileName,
                                        const QString &expectedDigest, int missingCode, int corruptCode)
{
    // Plain concatenation, so applicationFolder must end with a separator.
    const QString path = folders.applicationFolder + fileName;
    if (!QFileInfo::exists(path))
        return StartupRefusal{missingCode, componentMissingMessage(folders.applicationFolder)};
    const QString digest = fileDigest(path);
    // An empty digest means the file could not be read; it is reported as corrupt, not missing.
    if (digest.isEmpty() || digest != expectedDigest)
        return StartupRefusal{corruptCode, componentCorruptMessage(folders.applicationFolder)};
    return std::nullopt;
}

} // namespace

std::optional<StartupRefusal> checkConverter(const AppFolders &folders, const ComponentDigests &digests)
{
    return checkTool(folders, kConverterFileName, digests.converter,
                     ExitCode::kConverterMissing, ExitCode::kConverterCorrupt);
}

std::optional<StartupRefusal> checkExtractor(const AppFolders &folders, const ComponentDigests &digests)
{
    return checkTool(folders, kExtractorFileName, digests.extractor,
                     ExitCode::kExtractorMissing, ExitCode::kExtractorCorrupt);
}

std::optional<StartupRefusal> checkComponents(const AppFolders &folders, const ComponentDigests &digests)
{
    // The converter is checked first, so when both tools are absent the exit code is
    // kConverterMissing.
    if (auto refusal = checkConverter(folders, digests))
        return refusal;
    if (auto refusal = checkExtractor(folders, digests))
        return refusal;
    const std::pair<QString, int> languages[] = {
        {QStringLiteral("English.txt"), ExitCode::kEnglishMissing},
        {QStringLiteral("Spanish.txt"), ExitCode::kSpanishMissing},
    };
    // Language files are only tested for existence, never for a digest.
    for (const auto &[fileName, code] : languages) {
        if (!QFileInfo::exists(folders.languagesFolder + fileName))
            return StartupRefusal{code, componentMissingMessage(folders.applicationFolder)};
    }
    return std::nullopt;
}
