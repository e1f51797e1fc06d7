#pragma once

#include "options/DownloadOptions.h"
#include "platform/AtomicFile.h"
#include "settings/ConfigFile.h"

#include <QString>

// The names of the download options in the configuration file.
namespace SettingNames {
inline const QString kSignInBrowser = QStringLiteral("SignInBrowser");
inline const QString kSignInProfile = QStringLiteral("SignInProfile");
inline const QString kSubtitleLanguages = QStringLiteral("SubtitleLanguages");
inline const QString kEmbedSubtitles = QStringLiteral("EmbedSubtitles");
inline const QString kSpeedLimitKiB = QStringLiteral("SpeedLimitKiB");
}

// The download options kept in the configuration file. Reading checks every value again: a
// sign-in whose browser profile is no longer found in the home folder, a language list or a
// limit that is not valid, all read as off; a file without them (an older one) gives the
// defaults.
class DownloadOptionsStore {
public:
    DownloadOptionsStore(const ConfigFile &config, const QString &homeFolder);

    DownloadOptions load() const;
    // The first write that fails stops the saving and is returned.
    WriteResult save(const DownloadOptions &options) const;

    // The stored choice of a profile, checked against what detection finds now.
    static std::optional<BrowserProfile> matchDetected(const QString &browser, const QString &path,
                                                       const QList<BrowserProfile> &detected);

private:
    ConfigFile config_;
    QString homeFolder_;
};
