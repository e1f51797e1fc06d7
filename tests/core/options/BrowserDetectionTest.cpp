/*
 * Checks browser profile detection against made-up home folders, and the path filter used for
 * profile paths. Each parameterised case lays out files and folders under a fresh temporary home
 * and runs detectBrowserProfiles on it. It then compares the results, written as
 * browser|name|relative path strings, with an ordered expected list. The cases cover the
 * profiles.ini list, the JSON Local State list, sandboxed install locations, browsers found by
 * their folder alone, and entries that must be dropped. A separate test feeds isUsableProfilePath
 * single strings.
 */
#include "options/BrowserDetection.h"

#include "support/TestFolders.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Puts the given [ProfileN] sections after a fixed install section and a [General] section, so
// detection has to pick the profile sections out of a file that also holds other sections.
QByteArray firefoxProfilesIni(const QByteArray &sections)
{
    return "[Install4F96D1932A9F858E]\nDefault=abcd.default-release\nLocked=1\n\n[General]\nStartWithLastProfile=1\n"
        + sections;
}

// Wraps the given entries as the members of profile.info_cache, next to an unrelated browser key,
// so each entry maps a profile folder name to an object that may carry a display name.
QByteArray localState(const QByteArray &infoCache)
{
    return R"({"browser":{"enabled_labs_experiments":[]},"profile":{"info_cache":{)" + infoCache + "}}}";
}

// The content may hold the marker HOME, which the test replaces with the absolute home path before
// writing, so an absolute entry such as Path=HOME/elsewhere/fx points inside the temporary home.
struct HomeFile {
    const char *path; // relative to the home folder; ending with "/" makes a folder
    QByteArray content;
};

// The name becomes the test's name through the suite's name generator, and expected is compared as
// an ordered list, so the order in which detection reports profiles is part of each case.
struct DetectionCase {
    const char *name;
    QList<HomeFile> files;
    QStringList expected; // "browser|profile name|path relative to the home folder"
};

class BrowserDetection : public ::testing::TestWithParam<DetectionCase> {};

TEST_P(BrowserDetection, FindsTheProfilesOfAMadeUpHome)
{
    TestFolders world;
    const QString home = world.root() + u"home"_qs;
    QDir().mkpath(home);
    for (const HomeFile &file : GetParam().files) {
        const QString path = home + u'/' + QString::fromUtf8(file.path);
        if (path.endsWith(u'/'))
            ASSERT_TRUE(QDir().mkpath(path));
        else
            writeFile(path, QByteArray(file.content).replace("HOME", home.toUtf8()));
    }
    QStringList found;
    for (const BrowserProfile &profile : detectBrowserProfiles(home)) {
        // Each reported path must start with home plus a separator, which lets mid strip exactly
        // that prefix: with home /r/home, /r/home/.mozilla/firefox/wk12.work becomes
        // .mozilla/firefox/wk12.work.
        ASSERT_TRUE(profile.path.startsWith(home + u'/')) << profile.path.toStdString();
        found << profile.browser + u'|' + profile.profileName + u'|' + profile.path.mid(home.size() + 1);
    }
    EXPECT_EQ(found, GetParam().expected);
}

// In the profiles.ini cases, default-release is expected before work although its section is
// written later. A profile whose folder is missing is left out, an IsRelative=0 path is taken as
// written, and paths climbing out with .. or holding a colon or quote are dropped while a space is
// kept. In the Local State cases, an absent folder, a key with .., or unreadable JSON gives
// nothing, and a missing name falls back to the folder name. A listless folder with files becomes
// one profile at the folder itself, and an empty folder gives none.
INSTANTIATE_TEST_SUITE_P(
    MadeUpHomes, BrowserDetection,
    ::testing::Values(
        DetectionCase{"EmptyHome", {}, {}},
        DetectionCase{"FirefoxTwoProfilesOneMissingOneAbsolute",
                      {{".mozilla/firefox/profiles.ini",
                        firefoxProfilesIni("[Profile1]\nName=work\nIsRelative=1\nPath=wk12.work\n\n"
                                           "[Profile0]\nName=default-release\nIsRelative=1\nPath=abcd.default-release\nDefault=1\n\n"
                                           "[Profile2]\nName=gone\nIsRelative=1\nPath=gone.profile\n\n"
                                           "[Profile4]\nName=elsewhere\nIsRelative=0\nPath=HOME/elsewhere/fx\n")},
                       {".mozilla/firefox/abcd.default-release/", {}},
                       {".mozilla/firefox/wk12.work/", {}},
                       {"elsewhere/fx/", {}}},
                      {u"firefox|default-release|.mozilla/firefox/abcd.default-release"_qs,
                       u"firefox|work|.mozilla/firefox/wk12.work"_qs, u"firefox|elsewhere|elsewhere/fx"_qs}},
        DetectionCase{"FirefoxSnapAndFlatpak",
                      {{"snap/firefox/common/.mozilla/firefox/profiles.ini",
                        firefoxProfilesIni("[Profile0]\nName=snappy\nIsRelative=1\nPath=s1.default\n")},
                       {"snap/firefox/common/.mozilla/firefox/s1.default/", {}},
                       {".var/app/org.mozilla.firefox/.mozilla/firefox/profiles.ini",
                        firefoxProfilesIni("[Profile0]\nName=flat\nIsRelative=1\nPath=f1.default\n")},
                       {".var/app/org.mozilla.firefox/.mozilla/firefox/f1.default/", {}}},
                      {u"firefox|snappy|snap/firefox/common/.mozilla/firefox/s1.default"_qs,
                       u"firefox|flat|.var/app/org.mozilla.firefox/.mozilla/firefox/f1.default"_qs}},
        DetectionCase{"FirefoxProfilesThatMustNotBeOffered",
                      {{".mozilla/firefox/profiles.ini",
                        firefoxProfilesIni("[Profile0]\nName=escape\nIsRelative=1\nPath=../../outside\n"
                                           "[Profile1]\nName=colon\nIsRelative=1\nPath=a:b\n"
                                           "[Profile2]\nName=quote\nIsRelative=1\nPath=a\"b\n"
                                           "[Profile3]\nName=fine\nIsRelative=1\nPath=x y.default\n")},
                       {"outside/", {}},
                       {".mozilla/firefox/a:b/", {}},
                       {".mozilla/firefox/a\"b/", {}},
                       {".mozilla/firefox/x y.default/", {}}},
                      {u"firefox|fine|.mozilla/firefox/x y.default"_qs}},
        DetectionCase{"ChromiumFamilyLocalState",
                      {{".config/google-chrome/Local State",
                        localState(R"("Profile 1":{"name":"Work"},"Default":{"name":"Person 1"},"Profile 9":{"name":"Deleted"})")},
                       {".config/google-chrome/Default/", {}},
                       {".config/google-chrome/Profile 1/", {}},
                       {".config/BraveSoftware/Brave-Browser/Local State", localState(R"("Default":{"name":"Brave me"})")},
                       {".config/BraveSoftware/Brave-Browser/Default/", {}},
                       {".var/app/com.microsoft.Edge/config/microsoft-edge/Local State",
                        localState(R"("Default":{"name":"Edgy"})")},
                       {".var/app/com.microsoft.Edge/config/microsoft-edge/Default/", {}},
                       {"snap/chromium/common/chromium/Local State", localState(R"("Default":{})")},
                       {"snap/chromium/common/chromium/Default/", {}},
                       {".config/vivaldi/Local State", localState(R"("../../x":{"name":"sneaky"},"Default":{"name":"V"})")},
                       {".config/vivaldi/Default/", {}}},
                      {u"chromium|Default|snap/chromium/common/chromium/Default"_qs,
                       u"chrome|Person 1|.config/google-chrome/Default"_qs,
                       u"chrome|Work|.config/google-chrome/Profile 1"_qs,
                       u"brave|Brave me|.config/BraveSoftware/Brave-Browser/Default"_qs,
                       u"vivaldi|V|.config/vivaldi/Default"_qs,
                       u"edge|Edgy|.var/app/com.microsoft.Edge/config/microsoft-edge/Default"_qs}},
        DetectionCase{"BrowsersWithoutAProfileList",
                      {{".config/opera/Cookies", "sqlite"},
                       {".config/chromium/Local State", "not json at all"},
                       {".config/chromium/Default/", {}},
                       {".config/microsoft-edge/", {}}},
                      {u"chromium|Default|.config/chromium/Default"_qs, u"opera|Opera|.config/opera"_qs}}),
    [](const ::testing::TestParamInfo<DetectionCase> &param) { return std::string(param.param.name); });

// A usable path is absolute and free of colons, double quotes and control characters, whether C0,
// DEL or C1 such as 0x85. Spaces, backslashes and non-ASCII letters pass.
TEST(BrowserProfilePath, OnlyPathsTheCommandLineCarriesIntact)
{
    EXPECT_TRUE(isUsableProfilePath(u"/home/ana/.mozilla/firefox/x y.default"_qs));
    EXPECT_TRUE(isUsableProfilePath(u"/home/ana/.config/google-chrome/Profile 1"_qs));
    EXPECT_TRUE(isUsableProfilePath(u"/home/ana/perfil \\ñ"_qs));
    for (const QString &bad : {u""_qs, u"relative/path"_qs, u"/home/ana/a:b"_qs, u"/home/ana/a\"b"_qs,
                               u"/home/ana/a\nb"_qs, u"/home/ana/a\tb"_qs, QStringLiteral("/home/a\x7f"),
                               u"/home/a"_qs + QChar(0x85)})
        EXPECT_FALSE(isUsableProfilePath(bad)) << bad.toStdString();
}

} // namespace
