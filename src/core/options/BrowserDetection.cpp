/*
 * Finds browser profiles under a home folder by looking in each known browser's usual, snap and
 * Flatpak folders and reading Firefox's profiles.ini or a Chromium-family "Local State" file.
 * Every candidate passes through addProfile, which cleans the path, requires an absolute one free
 * of quotes, colons and control characters, needs an existing folder and drops repeats of the same
 * browser and path. Results follow the order of the tables, Firefox first, with Chromium profiles
 * sorted by folder name.
 */
#include "options/BrowserDetection.h"

#include "settings/IniDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// browser is the short key stored in each profile and listed by supportedBrowsers; displayName
// begins the label.
struct BrowserPlaces {
    QString browser;
    QString displayName;
    QStringList folders; // relative to the home folder
};

const QList<BrowserPlaces> &firefoxPlaces()
{
    static const QList<BrowserPlaces> places{
        {QStringLiteral("firefox"), QStringLiteral("Firefox"),
         {QStringLiteral(".mozilla/firefox"), QStringLiteral("snap/firefox/common/.mozilla/firefox"),
          QStringLiteral(".var/app/org.mozilla.firefox/.mozilla/firefox")}},
    };
    return places;
}

const QList<BrowserPlaces> &chromiumFamilyPlaces()
{
    static const QList<BrowserPlaces> places{
        {QStringLiteral("chromium"), QStringLiteral("Chromium"),
         {QStringLiteral(".config/chromium"), QStringLiteral("snap/chromium/common/chromium"),
          QStringLiteral(".var/app/org.chromium.Chromium/config/chromium")}},
        {QStringLiteral("chrome"), QStringLiteral("Google Chrome"),
         {QStringLiteral(".config/google-chrome"), QStringLiteral(".var/app/com.google.Chrome/config/google-chrome")}},
        {QStringLiteral("brave"), QStringLiteral("Brave"),
         {QStringLiteral(".config/BraveSoftware/Brave-Browser"),
          QStringLiteral("snap/brave/current/.config/BraveSoftware/Brave-Browser"),
          QStringLiteral(".var/app/com.brave.Browser/config/BraveSoftware/Brave-Browser")}},
        {QStringLiteral("vivaldi"), QStringLiteral("Vivaldi"),
         {QStringLiteral(".config/vivaldi"), QStringLiteral(".var/app/com.vivaldi.Vivaldi/config/vivaldi")}},
        {QStringLiteral("opera"), QStringLiteral("Opera"),
         {QStringLiteral(".config/opera"), QStringLiteral("snap/opera/current/.config/opera"),
          QStringLiteral(".var/app/com.opera.Opera/config/opera")}},
        {QStringLiteral("edge"), QStringLiteral("Microsoft Edge"),
         {QStringLiteral(".config/microsoft-edge"), QStringLiteral(".var/app/com.microsoft.Edge/config/microsoft-edge")}},
    };
    return places;
}

// Firefox numbers its profile sections from 0; a removed profile may leave a gap.
constexpr int kProfileSectionLimit = 100;

// Files the browsers write stay small; anything larger is not theirs.
constexpr qint64 kProfileListLimit = 4 * 1024 * 1024;

// The size is checked before opening and the read is capped as well, so a file growing after the
// check still yields at most 4 MiB; a missing or unreadable file gives empty bytes, which callers
// treat as no profiles.
QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (file.size() > kProfileListLimit || !file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kProfileListLimit);
}

// Cleaning first makes two spellings of one folder compare equal, so a folder reached twice is
// recorded once per browser.
void addProfile(QList<BrowserProfile> &found, const BrowserPlaces &browser, const QString &name, const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (!isUsableProfilePath(clean) || !QFileInfo(clean).isDir())
        return;
    const bool known = std::any_of(found.begin(), found.end(),
                                   [&](const BrowserProfile &p) { return p.browser == browser.browser && p.path == clean; });
    if (!known)
        found.append({browser.browser, browser.displayName, name, clean});
}

// profiles.ini: one "[ProfileN]" section per profile, with Name, Path and IsRelative.
void addFirefoxProfiles(QList<BrowserProfile> &found, const BrowserPlaces &browser, const QString &root)
{
    const QByteArray bytes = readSmallFile(root + QStringLiteral("/profiles.ini"));
    if (bytes.isEmpty())
        return;
    const IniDocument ini = IniDocument::parse(bytes);
    // Sections are probed by number up to the limit instead of stopping at the first gap, so a
    // profile after a removed one is still found.
    for (int index = 0; index < kProfileSectionLimit; ++index) {
        const QString section = QStringLiteral("Profile%1").arg(index);
        const QString path = ini.value(section, QStringLiteral("Path"));
        if (path.isEmpty())
            continue;
        // Only an explicit IsRelative=0 makes the path absolute; a missing key counts as relative.
        const bool relative = ini.value(section, QStringLiteral("IsRelative")) != QLatin1String("0");
        // Example: Path "abc.default" becomes root + "/abc.default", while "/etc" or "a/../b"
        // marked relative is skipped; an absolute path is still tested by addProfile.
        if (relative && (path.startsWith(u'/') || path.split(u'/').contains(QStringLiteral(".."))))
            continue; // a relative profile stays inside the browser's folder
        const QString name = ini.value(section, QStringLiteral("Name"));
        addProfile(found, browser, name.isEmpty() ? path : name, relative ? root + u'/' + path : path);
    }
}

// "Local State": a JSON object whose profile.info_cache names each profile folder. A browser
// without that list (Opera keeps its single profile in its own folder) offers "Default" or the
// folder itself.
void addChromiumProfiles(QList<BrowserProfile> &found, const BrowserPlaces &browser, const QString &root)
{
    // A missing or malformed file gives an empty object, so no folders and the fallback below.
    const QJsonObject state = QJsonDocument::fromJson(readSmallFile(root + QStringLiteral("/Local State"))).object();
    const QJsonObject profiles =
        state.value(QStringLiteral("profile")).toObject().value(QStringLiteral("info_cache")).toObject();
    QStringList folders = profiles.keys();
    std::sort(folders.begin(), folders.end());
    for (const QString &folder : folders) {
        // An empty key, one with a slash or a dot name could name a folder outside the browser's,
        // so it is skipped.
        if (folder.isEmpty() || folder.contains(u'/') || folder == QLatin1String("..") || folder == QLatin1String("."))
            continue;
        const QString name = profiles.value(folder).toObject().value(QStringLiteral("name")).toString();
        addProfile(found, browser, name.isEmpty() ? folder : name, root + u'/' + folder);
    }
    // The fallback runs only when the list has no keys at all; a list whose keys were all skipped
    // still returns here.
    if (!folders.isEmpty())
        return;
    // Example: a folder with Cookies directly inside and no Default folder gives one profile named
    // after the browser at the folder itself.
    if (QFileInfo(root + QStringLiteral("/Default")).isDir())
        addProfile(found, browser, QStringLiteral("Default"), root + QStringLiteral("/Default"));
    else if (QFileInfo(root + QStringLiteral("/Cookies")).isFile()
             || QFileInfo(root + QStringLiteral("/Network/Cookies")).isFile())
        addProfile(found, browser, browser.displayName, root);
}

} // namespace

QString BrowserProfile::label() const
{
    return displayName + QStringLiteral(": ") + profileName;
}

// Built once from the same tables the search uses, so the list matches detection, Firefox first.
const QStringList &supportedBrowsers()
{
    static const QStringList browsers = [] {
        QStringList names;
        for (const BrowserPlaces &places : firefoxPlaces() + chromiumFamilyPlaces())
            names << places.browser;
        return names;
    }();
    return browsers;
}

// Requires an absolute path with none of a double quote, a colon, a C0 control, DEL or any other
// control character.
bool isUsableProfilePath(const QString &path)
{
    if (path.isEmpty() || !path.startsWith(u'/'))
        return false;
    return std::none_of(path.begin(), path.end(), [](QChar c) {
        return c == u'"' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f
            || c.category() == QChar::Other_Control;
    });
}

QList<BrowserProfile> detectBrowserProfiles(const QString &homeFolder)
{
    QList<BrowserProfile> found;
    // Without this test an empty home would clean to "/" and the search would run from the root
    // folder.
    if (homeFolder.isEmpty())
        return found;
    const QString home = QDir::cleanPath(homeFolder) + u'/';
    for (const BrowserPlaces &browser : firefoxPlaces()) {
        for (const QString &folder : browser.folders)
            addFirefoxProfiles(found, browser, home + folder);
    }
    for (const BrowserPlaces &browser : chromiumFamilyPlaces()) {
        for (const QString &folder : browser.folders)
            addChromiumProfiles(found, browser, home + folder);
    }
    return found;
}
