#include "settings/MainWindowSettings.h"

#include "platform/TextLines.h"

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

MainWindowSettings::MainWindowSettings(const AppFolders &folders) : folders_(folders), config_(folders) {}

MainWindowSettings::Loaded MainWindowSettings::load() const
{
    Loaded loaded;
    loaded.rememberPosition = config_.LeerArchivoConfig(SettingNames::kRememberPosition) == QLatin1String("1");
    if (loaded.rememberPosition) {
        bool topOk = false;
        bool leftOk = false;
        const int top = trimControlAndBlank(config_.LeerArchivoConfig(SettingNames::kWindowTop)).toInt(&topOk);
        const int left = trimControlAndBlank(config_.LeerArchivoConfig(SettingNames::kWindowLeft)).toInt(&leftOk);
        if (topOk && leftOk)
            loaded.position = QPoint(left, top);
    }
    if (config_.LeerArchivoConfig(SettingNames::kAlwaysOnTop) == QLatin1String("1")) {
        loaded.alwaysOnTop = true;
        writeAlwaysOnTop(true);
    }
    loaded.downloadFolder = settleDownloadFolder(folders_, config_);
    loaded.minimizeInsteadOfExit = config_.LeerArchivoConfig(SettingNames::kMinimizeInsteadOfExit) != QLatin1String("0");
    loaded.language = config_.LeerArchivoConfig(SettingNames::kLanguage);
    if (loaded.language.isEmpty())
        loaded.language = kDefaultLanguage;
    return loaded;
}

void MainWindowSettings::writePosition(const std::optional<QPoint> &topLeft) const
{
    config_.EscribirArchivoConfig(SettingNames::kWindowTop, topLeft ? QString::number(topLeft->y()) : QString());
    config_.EscribirArchivoConfig(SettingNames::kWindowLeft, topLeft ? QString::number(topLeft->x()) : QString());
}

void MainWindowSettings::writeRememberPosition(bool remember) const
{
    config_.EscribirArchivoConfig(SettingNames::kRememberPosition, flag(remember));
}

void MainWindowSettings::writeAlwaysOnTop(bool onTop) const
{
    config_.EscribirArchivoConfig(SettingNames::kAlwaysOnTop, flag(onTop));
}

void MainWindowSettings::writeMinimizeInsteadOfExit(bool minimize) const
{
    config_.EscribirArchivoConfig(SettingNames::kMinimizeInsteadOfExit, flag(minimize));
}

void MainWindowSettings::writeLanguage(const QString &displayName) const
{
    config_.EscribirArchivoConfig(SettingNames::kLanguage, displayName);
}
