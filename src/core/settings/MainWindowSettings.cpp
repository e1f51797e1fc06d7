/*
 * Maps the main window's options onto named values of the configuration file. load() reads them
 * all at once and turns the stored strings into typed settings with their defaults, and each write
 * call stores one option at once. Flags are stored as "1" and "0". A failed write, including one
 * made while loading, is passed to OnWriteFailed when a handler is set, and otherwise goes
 * unreported.
 */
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
    const ConfigFile::Values stored = config_.readAll();
    Loaded loaded;
    // Only an exact "1" turns remembering on; a missing or other value leaves it off and the
    // stored position is not read.
    loaded.rememberPosition = stored.value(SettingNames::kRememberPosition) == QLatin1String("1");
    if (loaded.rememberPosition) {
        bool topOk = false;
        bool leftOk = false;
        const int top = trimControlAndBlank(stored.value(SettingNames::kWindowTop)).toInt(&topOk);
        const int left = trimControlAndBlank(stored.value(SettingNames::kWindowLeft)).toInt(&leftOk);
        // Both numbers must parse: top "120" with left "abc" gives no position at all rather than
        // half of one. QPoint takes x first, so left goes before top.
        if (topOk && leftOk)
            loaded.position = QPoint(left, top);
    }
    if (stored.value(SettingNames::kAlwaysOnTop) == QLatin1String("1")) {
        loaded.alwaysOnTop = true;
        writeAlwaysOnTop(true);
    }
    WriteResult settled;
    // The settled folder is returned even when storing it failed; that failure is reported
    // separately just below.
    loaded.downloadFolder = settleDownloadFolder(folders_, config_, stored.value(SettingNames::kDownloadFolder), &settled);
    if (!settled && OnWriteFailed)
        OnWriteFailed(settled);
    // Anything but an exact "0", a missing value included, means minimising, which matches the
    // struct's default of true.
    loaded.minimizeInsteadOfExit = stored.value(SettingNames::kMinimizeInsteadOfExit) != QLatin1String("0");
    loaded.language = stored.value(SettingNames::kLanguage);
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
    // Top and left go in one write so they are stored together; with no position both are written
    // empty.
    const WriteResult written = config_.EscribirArchivoConfig(
        {{SettingNames::kWindowTop, topLeft ? QString::number(topLeft->y()) : QString()},
         {SettingNames::kWindowLeft, topLeft ? QString::number(topLeft->x()) : QString()}});
    if (!written && OnWriteFailed)
        OnWriteFailed(written);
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
