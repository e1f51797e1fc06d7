/*
 * Builds the application's outside addresses. standard() returns one shared SiteAddresses holding
 * the member defaults. The Windows 7 helper builds update-catalog search links for the service
 * pack and two updates. The two encoders percent-encode the UTF-8 bytes of a video id or page
 * path, so a non-ASCII character becomes several %XX groups.
 */
#include "sources/SiteAddresses.h"

const SiteAddresses &SiteAddresses::standard()
{
    // A function-local static is built once, on the first call, from the struct's member
    // initialisers. Later calls return the same object.
    static const SiteAddresses addresses;
    return addresses;
}

ServicePackLinks windows7ServicePackLinks(bool is64Bit)
{
    const QString catalog = QStringLiteral("https://www.catalog.update.microsoft.com/Search.aspx?q=");
    // "%20" is an encoded blank, so the search text reads, for example, "KB976932 x64".
    const QString edition = is64Bit ? QStringLiteral("%20x64") : QStringLiteral("%20x86");
    return {catalog + QStringLiteral("KB976932") + edition,
            catalog + QStringLiteral("KB2999226%20Windows%207") + edition,
            catalog + QStringLiteral("KB3126587%20Windows%207") + edition};
}

QString encodeVideoId(const QString &videoId)
{
    QString encoded;
    for (const char byte : videoId.toUtf8()) {
        const auto code = static_cast<unsigned char>(byte);
        const bool plain = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || (code >= '0' && code <= '9')
            || code == '-' || code == '_';
        if (plain)
            encoded += QChar(char16_t(code));
        else
            encoded += QStringLiteral("%%1").arg(code, 2, 16, QChar(u'0')).toUpper();
    }
    return encoded;
}

QString watchUrl(const SiteAddresses &sites, const QString &videoId)
{
    return sites.watchBase + QStringLiteral("/watch?v=") + encodeVideoId(videoId);
}

QString secondSitePageUrl(const SiteAddresses &sites, const QString &pagePath)
{
    QString encoded;
    for (const char byte : pagePath.toUtf8()) {
        const auto code = static_cast<unsigned char>(byte);
        // Unlike encodeVideoId, ".", "~" and "/" also pass through, so a path keeps its segments.
        const bool plain = (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || (code >= '0' && code <= '9')
            || code == '-' || code == '_' || code == '.' || code == '~' || code == '/';
        if (plain)
            encoded += QChar(char16_t(code));
        else
            encoded += QStringLiteral("%%1").arg(code, 2, 16, QChar(u'0')).toUpper();
    }
    return sites.secondSiteBase + u'/' + encoded;
}
