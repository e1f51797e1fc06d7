/*
 * Tests the download options: which subtitle language lists pass, how the chosen options change
 * the extractor command lines, and how DownloadOptionsStore writes them to the settings file and
 * checks them again on reading. The command-line tests build each run with the options' probe or
 * download extras, split the result back into arguments and check what sits just before the link.
 * The storing tests share a fixture whose temporary home holds one listed profile with its folder.
 * A stored sign-in is therefore accepted only while detection in that home still finds it.
 */
#include "options/DownloadOptions.h"
#include "options/DownloadOptionsStore.h"

#include "diagnosis/FailureDiagnoser.h"
#include "process/CommandLineSplit.h"
#include "support/TestFolders.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Used only as text in the command lines under test; no program is started from these paths here.
const QString kExtractor = u"/opt/vellora/veraved.e32"_qs;
const QString kWatch = u"https://www.youtube.com/watch?v=ABCDEFGHIJK"_qs;

// Builds a profile entry at any path without detection, so the command-line tests can use a path
// with a space that exists nowhere.
BrowserProfile firefoxAt(const QString &path)
{
    return {u"firefox"_qs, u"Firefox"_qs, u"default"_qs, path};
}

// Codes such as pt-BR, zh_Hans or live_chat joined by single commas pass. Empty items, spaces,
// other punctuation, line breaks, quotes and non-ASCII letters fail.
TEST(SubtitleLanguages, OnlyCommaSeparatedCodes)
{
    for (const QString &good : {u"en"_qs, u"en,es"_qs, u"pt-BR,zh_Hans,en-US"_qs, u"live_chat"_qs})
        EXPECT_TRUE(isValidSubtitleLanguages(good)) << good.toStdString();
    for (const QString &bad : {u""_qs, u","_qs, u"en,"_qs, u",en"_qs, u"en,,es"_qs, u"en es"_qs, u"en;rm"_qs,
                               u"en\n"_qs, u"en.*"_qs, u"ñ"_qs, u"en,es "_qs, u"\"en\""_qs})
        EXPECT_FALSE(isValidSubtitleLanguages(bad)) << bad.toStdString();
}

// Default options must give extras that leave each run's command line exactly as its builder makes
// it with no extras at all.
TEST(DownloadOptionsCommandLines, DefaultsChangeNoCommandLine)
{
    const DownloadOptions defaults;
    EXPECT_EQ(probeCommandLine(kExtractor, kWatch, {}, defaults.probeExtras()), probeCommandLine(kExtractor, kWatch));
    EXPECT_EQ(downloadCommandLine(kExtractor, u"18"_qs, u"/c/"_qs, kWatch, {}, defaults.downloadExtras()),
              downloadCommandLine(kExtractor, u"18"_qs, u"/c/"_qs, kWatch));
    EXPECT_EQ(followUpCommandLine(kExtractor, kWatch, u"18"_qs, defaults.probeExtras()),
              followUpCommandLine(kExtractor, kWatch, u"18"_qs));
}

// The sign-in goes directly before the link, once, its profile path one argument; what followed
// the link stays; the options that turn certificate checks off are gone.
TEST(DownloadOptionsCommandLines, SignInAndLimitGoBeforeTheLinkWithCertificatesChecked)
{
    DownloadOptions options;
    options.signIn = firefoxAt(u"/home/ana/.mozilla/firefox/x y.default"_qs);
    options.speedLimitKiB = 2048;
    const QString cookies = u"--cookies-from-browser"_qs;
    // Browser and profile path joined by a colon make one argument, and the space in the path
    // stays inside it after splitting.
    const QString profileArgument = u"firefox:/home/ana/.mozilla/firefox/x y.default"_qs;

    const QStringList probe = splitCommandLine(probeCommandLine(kExtractor, kWatch, {}, options.probeExtras()));
    const QStringList download =
        splitCommandLine(downloadCommandLine(kExtractor, u"137,140"_qs, u"/c/"_qs, kWatch, {}, options.downloadExtras()));
    const QStringList followUp =
        splitCommandLine(followUpCommandLine(kExtractor, kWatch, u"137,140"_qs, options.probeExtras()));
    const QStringList subtitles = splitCommandLine(
        subtitleCommandLine(kExtractor, u"/opt/vellora/zedida.d32"_qs, u"en"_qs, u"/c/"_qs, kWatch, {}, options.probeExtras()));
    // In every run the link sits at index 2 or later, which leaves room for the two sign-in
    // arguments before it. The sign-in appears once, and neither spelling of the option that turns
    // certificate checks off remains.
    for (const QStringList &arguments : {probe, download, followUp, subtitles}) {
        const qsizetype link = arguments.indexOf(kWatch);
        ASSERT_GE(link, 2) << arguments.join(u' ').toStdString();
        EXPECT_EQ(arguments.count(cookies), 1);
        EXPECT_FALSE(arguments.contains(u"--no-check-certificate"_qs));
        EXPECT_FALSE(arguments.contains(u"--no-check-certificates"_qs));
    }
    // The options the probe builder puts after the link stay after it; the sign-in is inserted
    // just before the link.
    EXPECT_EQ(probe.mid(probe.indexOf(kWatch) - 2),
              (QStringList{cookies, profileArgument, kWatch, u"--youtube-skip-dash-manifest"_qs,
                           u"--youtube-skip-hls-manifest"_qs}));
    // Four arguments come before the link: the rate limit in KiB with a K suffix, then the sign-in
    // pair.
    EXPECT_EQ(download.mid(download.indexOf(kWatch) - 4),
              (QStringList{u"--limit-rate"_qs, u"2048K"_qs, cookies, profileArgument, kWatch}));
    EXPECT_EQ(followUp.mid(followUp.indexOf(kWatch) - 2), (QStringList{cookies, profileArgument, kWatch}));
    // The follow-up run takes the probe extras, so it carries the sign-in but no rate limit.
    EXPECT_FALSE(followUp.contains(u"--limit-rate"_qs));

    DownloadOptions limitOnly;
    limitOnly.speedLimitKiB = 100;
    // Without a sign-in the certificate option stays, and only --limit-rate 100K is added before
    // the link; the probe line is untouched because the limit reaches only download extras.
    EXPECT_EQ(downloadCommandLine(kExtractor, u"18"_qs, u"/c/"_qs, kWatch, {}, limitOnly.downloadExtras()),
              u"\"/opt/vellora/veraved.e32\" --no-part --no-cache-dir --no-warnings --no-check-certificates --newline "
              "--no-playlist -f 18 -o \"/c/media-019.f%(format_id)s.%(ext)s\" --limit-rate 100K "
              "https://www.youtube.com/watch?v=ABCDEFGHIJK"_qs);
    EXPECT_EQ(probeCommandLine(kExtractor, kWatch, {}, limitOnly.probeExtras()), probeCommandLine(kExtractor, kWatch));
    // 100 KiB is 100 × 1024 = 102400 bytes.
    EXPECT_EQ(limitOnly.speedLimitBytes(), 102400);
}

// Each test gets a temporary home whose profiles.ini lists one relative profile with its folder
// made, plus a settings file path under data/ that may not exist yet.
class DownloadOptionsStoring : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_ = world_.root() + u"home"_qs;
        profile_ = home_ + u"/.mozilla/firefox/ab12.default-release"_qs;
        writeFile(home_ + u"/.mozilla/firefox/profiles.ini"_qs,
                  "[Profile0]\nName=default-release\nIsRelative=1\nPath=ab12.default-release\n");
        ASSERT_TRUE(QDir().mkpath(profile_));
    }

    TestFolders world_;
    QString home_;
    QString profile_;
    // Initialised after world_ because members are built in declaration order, so the root already
    // exists here.
    ConfigFile config_{world_.root() + u"data/Config.vlf"_qs};
};

// A file holding only other settings, and a file that does not exist, both load as default
// options.
TEST_F(DownloadOptionsStoring, AnOlderFileMeansTheDefaults)
{
    writeFile(config_.path(), textFileOf({u"[General]"_qs, u"Idioma=English (English)"_qs, u"CarpetaDestino=/tmp/"_qs}));
    EXPECT_EQ(DownloadOptionsStore(config_, home_).load(), DownloadOptions());
    EXPECT_EQ(DownloadOptionsStore(ConfigFile(world_.root() + u"none/Config.vlf"_qs), home_).load(), DownloadOptions());
}

TEST_F(DownloadOptionsStoring, WhatIsSavedIsReadBackAndOtherSettingsStay)
{
    writeFile(config_.path(), textFileOf({u"[General]"_qs, u"Idioma=Español (Spanish)"_qs}));
    DownloadOptions options;
    // value(0) gives a default profile if detection finds nothing, and the assert below stops the
    // test in that case.
    options.signIn = detectBrowserProfiles(home_).value(0);
    ASSERT_EQ(options.signIn->path, profile_);
    options.subtitleLanguages = u"en,es"_qs;
    options.embedSubtitles = true;
    options.speedLimitKiB = 512;
    ASSERT_TRUE(DownloadOptionsStore(config_, home_).save(options));
    EXPECT_EQ(DownloadOptionsStore(config_, home_).load(), options);
    EXPECT_EQ(config_.LeerArchivoConfig(u"Idioma"_qs), u"Español (Spanish)"_qs);

    // Saving defaults afterwards must clear the earlier values rather than leave them to be read
    // back.
    ASSERT_TRUE(DownloadOptionsStore(config_, home_).save(DownloadOptions()));
    EXPECT_EQ(DownloadOptionsStore(config_, home_).load(), DownloadOptions());
}

// A choice is only ever one that detection finds now: a profile removed since, a path written into
// the file by hand, or values that are not valid all read as off.
TEST_F(DownloadOptionsStoring, StoredValuesAreCheckedAgainWhenRead)
{
    struct Case {
        QString browser, profile, languages, limit;
        bool signedIn;
    };
    // Only the first row is valid throughout. Each other row pairs a rejected sign-in (wrong
    // browser, unlisted folder, trailing slash, colon path outside home) with invalid languages
    // and limit: a doubled comma, a space, an empty list, or a negative, non-numeric, too large
    // for int, or zero limit.
    const QList<Case> cases{
        {u"firefox"_qs, profile_, u"en"_qs, u"64"_qs, true},
        {u"chrome"_qs, profile_, u"en,,es"_qs, u"-5"_qs, false},
        {u"firefox"_qs, home_ + u"/.mozilla/firefox/other"_qs, u"en es"_qs, u"abc"_qs, false},
        {u"firefox"_qs, profile_ + u"/"_qs, u"en x"_qs, u"99999999999"_qs, false},
        {u"firefox"_qs, u"/tmp/a:b"_qs, u""_qs, u"0"_qs, false},
    };
    // Each pass overwrites the same four keys, so every load sees just that row.
    for (const Case &c : cases) {
        config_.EscribirArchivoConfig(SettingNames::kSignInBrowser, c.browser);
        config_.EscribirArchivoConfig(SettingNames::kSignInProfile, c.profile);
        config_.EscribirArchivoConfig(SettingNames::kSubtitleLanguages, c.languages);
        config_.EscribirArchivoConfig(SettingNames::kSpeedLimitKiB, c.limit);
        const DownloadOptions loaded = DownloadOptionsStore(config_, home_).load();
        EXPECT_EQ(loaded.signIn.has_value(), c.signedIn) << c.profile.toStdString();
        // Tying the expected languages and limit to signedIn works only because each row is all
        // valid or all invalid; the first row expects en and 64.
        EXPECT_EQ(loaded.subtitleLanguages, c.signedIn ? c.languages : QString());
        EXPECT_EQ(loaded.speedLimitKiB, c.signedIn ? c.limit.toInt() : 0);
    }
    // Deleting the folder makes the stored choice, valid a moment ago, read as no sign-in.
    ASSERT_TRUE(QDir(profile_).removeRecursively());
    config_.EscribirArchivoConfig(SettingNames::kSignInBrowser, u"firefox"_qs);
    config_.EscribirArchivoConfig(SettingNames::kSignInProfile, profile_);
    EXPECT_FALSE(DownloadOptionsStore(config_, home_).load().signIn);
}

} // namespace
