/*
 * Reads and writes the download options as named values in the configuration file. Loading checks
 * each stored value again and leaves anything invalid at its default. It also matches the stored
 * browser and profile path against a fresh detection in the home folder. Saving writes the five
 * values one after another in a fixed order.
 */
#include "options/DownloadOptionsStore.h"

DownloadOptionsStore::DownloadOptionsStore(const ConfigFile &config, const QString &homeFolder)
    : config_(config), homeFolder_(homeFolder)
{
}

std::optional<BrowserProfile> DownloadOptionsStore::matchDetected(const QString &browser, const QString &path,
                                                                  const QList<BrowserProfile> &detected)
{
    // An empty stored name or path never matches, even when a detected profile would compare
    // equal.
    if (browser.isEmpty() || path.isEmpty())
        return std::nullopt;
    for (const BrowserProfile &profile : detected) {
        if (profile.browser == browser && profile.path == path)
            return profile;
    }
    return std::nullopt;
}

DownloadOptions DownloadOptionsStore::load() const
{
    DownloadOptions options;
    const QString browser = config_.LeerArchivoConfig(SettingNames::kSignInBrowser);
    const QString profile = config_.LeerArchivoConfig(SettingNames::kSignInProfile);
    if (!browser.isEmpty())
        options.signIn = matchDetected(browser, profile, detectBrowserProfiles(homeFolder_));
    const QString languages = config_.LeerArchivoConfig(SettingNames::kSubtitleLanguages);
    if (isValidSubtitleLanguages(languages))
        options.subtitleLanguages = languages;
    // Any value other than "1", an absent one included, reads as off.
    options.embedSubtitles = config_.LeerArchivoConfig(SettingNames::kEmbedSubtitles) == QLatin1String("1");
    bool number = false;
    const int limit = config_.LeerArchivoConfig(SettingNames::kSpeedLimitKiB).toInt(&number);
    // A non-number, zero, a negative value or anything above 1048576 leaves the limit at 0, while
    // "2048" gives 2048.
    if (number && limit > 0 && limit <= kMaxSpeedLimitKiB)
        options.speedLimitKiB = limit;
    return options;
}

WriteResult DownloadOptionsStore::save(const DownloadOptions &options) const
{
    // Without a sign-in, both of its names are written empty. An invalid language list or a zero
    // limit is also written empty, so load reads them back as off.
    const QList<std::pair<QString, QString>> values{
        {SettingNames::kSignInBrowser, options.signIn ? options.signIn->browser : QString()},
        {SettingNames::kSignInProfile, options.signIn ? options.signIn->path : QString()},
        {SettingNames::kSubtitleLanguages,
         isValidSubtitleLanguages(options.subtitleLanguages) ? options.subtitleLanguages : QString()},
        {SettingNames::kEmbedSubtitles, options.embedSubtitles ? QStringLiteral("1") : QStringLiteral("0")},
        {SettingNames::kSpeedLimitKiB, options.speedLimitKiB > 0 ? QString::number(options.speedLimitKiB) : QString()},
    };
    for (const auto &[name, value] : values) {
        // Values written before a failing write are not undone by this loop.
        const WriteResult written = config_.EscribirArchivoConfig(name, value);
        if (!written)
            return written;
    }
    return WriteResult::success(config_.path());
}
