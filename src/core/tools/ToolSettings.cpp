/*
 * Reads and writes the extractor's auto-update flag and its last automatic check time, building a
 * fresh ConfigFile from the stored folders on each call, and decides when a check is due.
 */
#include "tools/ToolSettings.h"

#include "settings/ConfigFile.h"

namespace {

constexpr qint64 kSecondsPerDay = 24 * 60 * 60;

} // namespace

ToolSettings::ToolSettings(const AppFolders &folders) : folders_(folders) {}

bool ToolSettings::keepExtractorUpdated() const
{
    return ConfigFile(folders_).LeerArchivoConfig(SettingNames::kKeepExtractorUpdated) == QLatin1String("1");
}

WriteResult ToolSettings::setKeepExtractorUpdated(bool keep) const
{
    return ConfigFile(folders_).EscribirArchivoConfig(SettingNames::kKeepExtractorUpdated,
                                                      keep ? QStringLiteral("1") : QStringLiteral("0"));
}

QDateTime ToolSettings::lastAutomaticCheck() const
{
    return QDateTime::fromString(ConfigFile(folders_).LeerArchivoConfig(SettingNames::kExtractorLastCheck),
                                 Qt::ISODate);
}

WriteResult ToolSettings::setLastAutomaticCheck(const QDateTime &when) const
{
    // The time is stored in UTC as ISO text, so reading it back gives the same instant.
    return ConfigFile(folders_).EscribirArchivoConfig(SettingNames::kExtractorLastCheck,
                                                      when.toUTC().toString(Qt::ISODate));
}

bool automaticCheckDue(const QDateTime &lastCheck, const QDateTime &now)
{
    if (!lastCheck.isValid())
        return true;
    // Example: a last check yesterday at 10:00 and now today at 09:59 gives 86,340 seconds, under
    // 86,400, so no check is due.
    const qint64 elapsed = lastCheck.secsTo(now);
    return elapsed >= kSecondsPerDay || elapsed < 0;
}
