#pragma once

#include <QString>
#include <QStringList>

// Every address outside the application lives here: the link markers that recognise the two
// video sites, their web hosts, the thumbnail host, the update server and the web pages the
// application opens. Tests build their own SiteAddresses pointing at a loopback server.
namespace SiteMarkers {
// Matched on a lower-cased copy of a link; each covers the bare domain and its sub-domains.
inline constexpr char16_t kWebDomain[] = u"youtube.com/";
inline constexpr char16_t kShortLink[] = u"youtu.be/";
inline constexpr char16_t kSecondSite[] = u"xvideos.";
}

struct SiteAddresses {
    // Scheme and host, without a final slash.
    QString watchBase = QStringLiteral("https://www.youtube.com");
    QString imageBase = QStringLiteral("https://i.ytimg.com");
    QString secondSiteBase = QStringLiteral("https://www.xvideos.com");
    QString updateBase = QStringLiteral("https://vellora.quenfield.com");
    // Offered when no program plays a downloaded file: a well-known free media player.
    QString mediaPlayerPage = QStringLiteral("https://www.videolan.org/vlc/");
    // The product's own pages, opened from the Help menu and the About box.
    QString webSite = QStringLiteral("https://vellora.quenfield.com");
    QString fanPage = QStringLiteral("https://www.facebook.com/VelloraApp");
    // The release service of the managed extractor and runtime, and the only hosts their files
    // are fetched from (the service's web host and its release-asset hosts).
    QString releaseApiBase = QStringLiteral("https://api.github.com");
    QStringList releaseAssetHosts = {QStringLiteral("github.com"), QStringLiteral("objects.githubusercontent.com"),
                                     QStringLiteral("release-assets.githubusercontent.com")};

    static const SiteAddresses &standard();
};

// A video id as it goes into an address: every character outside A-Z, a-z, 0-9, "-" and "_"
// is percent-encoded, so outside text can never add a blank, a quote or a parameter.
QString encodeVideoId(const QString &videoId);

// The video's watch page: scheme, the service's host, "/watch?v=" and the encoded id.
QString watchUrl(const SiteAddresses &sites, const QString &videoId);

// A second-site page: the site's host, "/" and the page path, each character of the path
// outside A-Z, a-z, 0-9, "-", "_", ".", "~" and "/" percent-encoded.
QString secondSitePageUrl(const SiteAddresses &sites, const QString &pagePath);

// The operating-system vendor's downloads offered when a Windows 7 system lacks its service pack.
struct ServicePackLinks {
    QString servicePack;
    QString kb2999226;
    QString kb3126587;
};
ServicePackLinks windows7ServicePackLinks(bool is64Bit);

// The outside downloads the Help menu recommends. The Windows ones serve systems of the
// Windows 7 family; the last two are what a Linux desktop gets instead of Chrome and the codec
// pack: a free browser and (SiteAddresses::mediaPlayerPage) a free media player.
QString firefoxInstallerLink(bool is64Bit, bool spanish);
QString kb2999226Link(unsigned minorVersion, bool is64Bit); // minor 1, 2 or 3 of Windows 6.x
QString corePathDllPage();
QString codecPackInstallerLink();
QString freeBrowserPage();
