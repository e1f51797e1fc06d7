/*
 * Checks the address helpLinkAddress picks for each help link from the system version, its bitness
 * and the interface language. It also checks that every helper gives an https address, how the web
 * site is shown, and the layout of the credits list. Several expected addresses come from the
 * library's own helpers, such as windows7ServicePackLinks, so those rows test which link is chosen
 * and not its text.
 */
#include "help/HelpLinks.h"

#include <gtest/gtest.h>

namespace {

TEST(HelpLinks, PrerequisiteDownloadsFollowTheSystemItsEditionAndLanguage)
{
    const SiteAddresses &sites = SiteAddresses::standard();
    // The two fixed older versions used by most rows. current is the running machine's version,
    // used where the link must not depend on the system.
    const OsVersion seven{6, 1, 7601};
    const OsVersion eightOne{6, 3, 9600};
    const OsVersion current = OsVersion::current();
    // The German row shows that a language with no matching edition falls back to en-US. A
    // KB2999226 request on a system outside the listed versions yields an empty address.
    const struct {
        const char *name;
        HelpLink link;
        // The three braced values in each row fill version, 64-bit flag and language name, in that
        // order. A true flag selects the win64 or x64 form.
        HelpLinkContext context;
        QString address;
    } cases[] = {
        {"Firefox, 64-bit, Spanish", HelpLink::Firefox, {seven, true, QStringLiteral("spanish")},
         QStringLiteral("https://download.mozilla.org/?product=firefox-115.17.0esr-SSL&os=win64&lang=es-CL")},
        {"Firefox, 32-bit, English", HelpLink::Firefox, {eightOne, false, QStringLiteral("english")},
         QStringLiteral("https://download.mozilla.org/?product=firefox-115.17.0esr-SSL&os=win&lang=en-US")},
        {"Firefox, 64-bit, German", HelpLink::Firefox, {seven, true, QStringLiteral("german")},
         QStringLiteral("https://download.mozilla.org/?product=firefox-115.17.0esr-SSL&os=win64&lang=en-US")},
        {"KB2999226 on Windows 8.1, 32-bit", HelpLink::KB2999226, {eightOne, false, {}},
         QStringLiteral("https://www.catalog.update.microsoft.com/Search.aspx?q=KB2999226%20Windows%208.1%20x86")},
        {"KB2999226 on Windows 8, 64-bit", HelpLink::KB2999226, {{6, 2, 9200}, true, {}},
         QStringLiteral("https://www.catalog.update.microsoft.com/Search.aspx?q=KB2999226%20Windows%208%20x64")},
        {"KB2999226 on Windows 7, 64-bit", HelpLink::KB2999226, {seven, true, {}},
         windows7ServicePackLinks(true).kb2999226},
        {"KB2999226 elsewhere opens nothing", HelpLink::KB2999226, {current, true, {}}, QString()},
        {"service pack, 32-bit", HelpLink::ServicePack, {{6, 1, 7600}, false, {}},
         windows7ServicePackLinks(false).servicePack},
        {"KB3126587, 64-bit", HelpLink::KB3126587, {seven, true, {}}, windows7ServicePackLinks(true).kb3126587},
        {"core path library", HelpLink::CorePathDll, {seven, true, {}}, corePathDllPage()},
        {"codec pack", HelpLink::CodecPack, {seven, true, {}}, codecPackInstallerLink()},
        {"browser", HelpLink::Browser, {current, true, {}}, QStringLiteral("https://www.mozilla.org/firefox/linux/")},
        {"media player", HelpLink::MediaPlayer, {current, true, {}}, sites.mediaPlayerPage},
        {"fan page", HelpLink::FanPage, {current, true, {}}, sites.fanPage},
        {"web site", HelpLink::WebSite, {current, true, {}}, sites.webSite},
    };
    // Each row's name is printed on failure, so a wrong address points straight to its case.
    for (const auto &c : cases)
        EXPECT_EQ(helpLinkAddress(c.link, c.context, sites), c.address) << c.name;
}

TEST(HelpLinks, EveryAddressIsAWebAddress)
{
    // Gathers one address from each helper and each site page, so any of them returning a
    // non-https or empty string fails here.
    for (const QString &address : {firefoxInstallerLink(true, true), kb2999226Link(1, false), corePathDllPage(),
                                   codecPackInstallerLink(), freeBrowserPage(), SiteAddresses::standard().mediaPlayerPage,
                                   SiteAddresses::standard().fanPage, SiteAddresses::standard().webSite})
        EXPECT_TRUE(address.startsWith(QLatin1String("https://"))) << qPrintable(address);
}

TEST(HelpLinks, TheWebSiteIsShownWithoutItsScheme)
{
    SiteAddresses sites;
    // Both schemes are stripped, and the trailing slash goes when nothing follows the host. A path
    // such as /about stays.
    sites.webSite = QStringLiteral("https://vellora.example/");
    EXPECT_EQ(webSiteForDisplay(sites), QStringLiteral("vellora.example"));
    sites.webSite = QStringLiteral("http://vellora.example/about");
    EXPECT_EQ(webSiteForDisplay(sites), QStringLiteral("vellora.example/about"));
}

TEST(HelpLinks, CreditsListEachWorkAsTitleAuthorsAddressAndABlankLine)
{
    // The header passed in comes back unchanged as the first line.
    const QStringList lines = aboutCreditsLines(QStringLiteral("Additional credits:"));
    ASSERT_GT(lines.size(), 1);
    EXPECT_EQ(lines.first(), QStringLiteral("Additional credits:"));
    // The lines after the header must split into whole groups of four, which keeps group + 3 below
    // in range.
    ASSERT_EQ((lines.size() - 1) % 4, 0);
    // Each group holds a non-empty title, an authors line starting with "-> ", an https address
    // and an empty separator.
    for (qsizetype group = 1; group < lines.size(); group += 4) {
        EXPECT_FALSE(lines[group].isEmpty());
        EXPECT_TRUE(lines[group + 1].startsWith(QLatin1String("-> "))) << qPrintable(lines[group + 1]);
        EXPECT_TRUE(lines[group + 2].startsWith(QLatin1String("https://"))) << qPrintable(lines[group + 2]);
        EXPECT_TRUE(lines[group + 3].isEmpty());
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("FFmpeg")));
    EXPECT_TRUE(lines.contains(QStringLiteral("yt-dlp")));
}

} // namespace
