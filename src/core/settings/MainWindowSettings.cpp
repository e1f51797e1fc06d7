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
    WriteResult settled;
    loaded.downloadFolder = settleDownloadFolder(folders_, config_, &settled);
    if (!settled && OnWriteFailed)
        OnWriteFailed(settled);
    loaded.minimizeInsteadOfExit = config_.LeerArchivoConfig(SettingNames::kMinimizeInsteadOfExit) != QLatin1String("0");
    loaded.language = config_.LeerArchivoConfig(SettingNames::kLanguage);
    if (loaded.language.isEmpty())
        loaded.language = kDefaultLanguage;
    return loaded;
}

void MainWindowSettings::write(const QString &name, const QString &value) const
{
    const WriteResult written = config_.EscribirArchivoConfig(name, value);
    if (!written && OnWriteFailed)
        OnWriteFailed(written);
}

void MainWindowSettings::writePosition(const std::optional<QPoint> &topLeft) const
{
    write(SettingNames::kWindowTop, topLeft ? QString::number(topLeft->y()) : QString());
    write(SettingNames::kWindowLeft, topLeft ? QString::number(topLeft->x()) : QString());
}

void MainWindowSettings::writeRememberPosition(bool remember) const
{
    write(SettingNames::kRememberPosition, flag(remember));
}

void MainWindowSettings::writeAlwaysOnTop(bool onTop) const
{
    write(SettingNames::kAlwaysOnTop, flag(onTop));
}

void MainWindowSettings::writeMinimizeInsteadOfExit(bool minimize) const
{
    write(SettingNames::kMinimizeInsteadOfExit, flag(minimize));
}

void MainWindowSettings::writeLanguage(const QString &displayName) const
{
    write(SettingNames::kLanguage, displayName);
}
