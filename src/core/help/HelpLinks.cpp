/*
 * Maps each Help menu item to an address. Some addresses come from SiteAddresses, and the rest
 * come from helpers chosen by the context's bitness, Windows version and language. It also strips
 * the site address for display and builds the credits text.
 */
#include "help/HelpLinks.h"

QString helpLinkAddress(HelpLink link, const HelpLinkContext &context, const SiteAddresses &sites)
{
    switch (link) {
    case HelpLink::Firefox:
        // Only the exact lower-case name "spanish" counts.
        return firefoxInstallerLink(context.is64Bit, context.userLanguageName == QLatin1String("spanish"));
    case HelpLink::ServicePack: return windows7ServicePackLinks(context.is64Bit).servicePack;
    case HelpLink::KB2999226:
        return context.os.isWindows7Family() ? kb2999226Link(context.os.minor, context.is64Bit) : QString();
    case HelpLink::KB3126587: return windows7ServicePackLinks(context.is64Bit).kb3126587;
    case HelpLink::CorePathDll: return corePathDllPage();
    case HelpLink::CodecPack: return codecPackInstallerLink();
    case HelpLink::Browser: return freeBrowserPage();
    case HelpLink::MediaPlayer: return sites.mediaPlayerPage;
    case HelpLink::FanPage: return sites.fanPage;
    case HelpLink::WebSite: return sites.webSite;
    }
    // Reached only for a value outside the enumeration.
    return {};
}

QString webSiteForDisplay(const SiteAddresses &sites)
{
    QString shown = sites.webSite;
    const qsizetype scheme = shown.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        shown.remove(0, scheme + 3);
    while (shown.endsWith(u'/'))
        shown.chop(1);
    return shown;
}

QStringList aboutCreditsLines(const QString &heading)
{
    static const struct {
        const char *title;
        const char *authors;
        const char *address;
    } works[] = {
        {"Qt", "The Qt Company and the Qt Project contributors", "https://www.qt.io/"},
        {"yt-dlp", "The yt-dlp contributors", "https://github.com/yt-dlp/yt-dlp"},
        {"FFmpeg", "The FFmpeg developers", "https://ffmpeg.org/"},
        {"curl and libcurl", "Daniel Stenberg and the curl contributors", "https://curl.se/"},
        {"libjpeg-turbo", "The libjpeg-turbo Project and the Independent JPEG Group", "https://libjpeg-turbo.org/"},
        {"OpenSSL", "The OpenSSL Project", "https://www.openssl.org/"},
    };
    // Each work adds four lines, so the six works give 25 lines together with the heading.
    QStringList lines{heading};
    for (const auto &work : works) {
        lines << QLatin1String(work.title) << QStringLiteral("-> ") + QLatin1String(work.authors)
              << QLatin1String(work.address) << QString();
    }
    return lines;
}
