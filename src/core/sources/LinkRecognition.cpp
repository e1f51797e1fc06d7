/*
 * Decides whether a text is a link of the main service or of the second site and pulls out the id
 * each one uses. Each check first trims the text, decodes its percent escapes and plus signs, and
 * lower-cases a copy of equal length. Markers are sought in the lower-cased copy and ids cut from
 * the decoded one at the same positions. The main service is tested first, and recognizeLink and
 * CanonicalLink turn a text into a tagged id and that id back into a standard address.
 */
#include "sources/LinkRecognition.h"

#include "platform/TextLines.h"
#include "sources/SiteAddresses.h"

namespace {

int hexValue(char16_t c)
{
    // Maps hexadecimal digit characters to their values: '0' to '9' give 0 to 9, and both 'A' to
    // 'F' and 'a' to 'f' give 10 to 15.
    if (c < 0x30)
        return c - 48 + 256;
    if (c <= 0x40)
        return c - 48;
    if (c <= 0x60)
        return c - 55;
    return c - 87;
}

// Lower-cases code unit by code unit so that positions found in the copy hold in the original.
QString lowerKeepingLength(const QString &text)
{
    QString lowered(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        lowered[i] = text.at(i).toLower();
    return lowered;
}

struct PreparedLink {
    QString decoded;
    QString lowered;
};

PreparedLink prepare(const QString &text)
{
    PreparedLink link;
    link.decoded = DecodeUrlText(trimControlAndBlank(text));
    link.lowered = lowerKeepingLength(link.decoded);
    return link;
}

QString cutAtQueryAndFragment(QString text)
{
    // Each stop truncates in turn, so the result ends at the earliest of the three: "abc#x?y"
    // loses "?y" and then "#x", leaving "abc".
    for (QChar stop : {u'&', u'?', u'#'}) {
        const qsizetype at = text.indexOf(stop);
        if (at >= 0)
            text.truncate(at);
    }
    return trimControlAndBlank(text);
}

QString after(const PreparedLink &link, qsizetype markerAt, qsizetype markerLength)
{
    return link.decoded.mid(markerAt + markerLength);
}

// Position of the page path in a second-site link, or -1.
qsizetype secondSitePathStart(const PreparedLink &link)
{
    const QString marker = QString::fromUtf16(SiteMarkers::kSecondSite);
    const qsizetype markerAt = link.lowered.indexOf(marker);
    if (markerAt < 0)
        return -1;
    // The path starts after the first "/" that follows the marker, so a marker with no slash after
    // it gives -1.
    const qsizetype slashAt = link.lowered.indexOf(u'/', markerAt + marker.size());
    if (slashAt < 0)
        return -1;
    return slashAt + 1;
}

} // namespace

QString DecodeUrlText(const QString &text)
{
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'+') {
            decoded += u' ';
        } else if (c == u'%') {
            // Both hex digits must follow: "%41" gives 16 * 4 + 1 = 65, the character "A", and
            // skips the two digits; the remainder by 256 keeps the code within 0 to 255.
            if (i + 2 < text.size()) {
                const int code = (16 * hexValue(text.at(i + 1).unicode())
                                  + hexValue(text.at(i + 2).unicode())) % 256;
                decoded += QChar(char16_t(code));
                i += 2;
            } else {
                decoded += u'%';
                ++i; // the single character after a trailing "%" is dropped
            }
        } else {
            decoded += c;
        }
    }
    return decoded;
}

bool IsMainServiceLink(const QString &text)
{
    const QString lowered = prepare(text).lowered;
    const QString web = QString::fromUtf16(SiteMarkers::kWebDomain);
    return (lowered.contains(web) && lowered.contains(QStringLiteral("v=")))
        || lowered.contains(QString::fromUtf16(SiteMarkers::kShortLink))
        || lowered.contains(web + QStringLiteral("v/"))
        || lowered.contains(web + QStringLiteral("embed/"))
        || lowered.contains(web + QStringLiteral("shorts/"));
}

QString ExtractMainServiceId(const QString &text)
{
    const PreparedLink link = prepare(text);
    if (!IsMainServiceLink(link.decoded))
        return {};

    const QString web = QString::fromUtf16(SiteMarkers::kWebDomain);
    const QString shortLink = QString::fromUtf16(SiteMarkers::kShortLink);
    QString idText;
    bool found = false;
    if (link.lowered.contains(web)) {
        // The markers are tried in this order and the first found wins, so a link holding both
        // "embed/" and "v=" takes its id after "embed/".
        for (const QString &marker : {web + QStringLiteral("v/"), web + QStringLiteral("embed/"), web + QStringLiteral("shorts/"), QStringLiteral("v=")}) {
            const qsizetype at = link.lowered.indexOf(marker);
            if (at >= 0) {
                idText = after(link, at, marker.size());
                found = true;
                break;
            }
        }
    }
    if (!found) {
        // Also the case of a text holding both domain markers but no id piece of the web domain.
        const qsizetype at = link.lowered.indexOf(shortLink);
        if (at < 0)
            return {}; // the marker only appears after a second decoding
        idText = after(link, at, shortLink.size());
    }
    // The query and fragment are cut before the id is capped at 11 characters: "abc&t=10" gives
    // "abc".
    return cutAtQueryAndFragment(idText).left(11);
}

bool IsSecondSiteLink(const QString &text)
{
    const PreparedLink link = prepare(text);
    const qsizetype pathAt = secondSitePathStart(link);
    // A marker and slash with nothing after them are not accepted, since there would be no path to
    // use as the id.
    return pathAt >= 0 && pathAt < link.decoded.size();
}

QString ExtractSecondSiteId(const QString &text)
{
    const PreparedLink link = prepare(text);
    if (!IsSecondSiteLink(link.decoded))
        return {};
    const qsizetype pathAt = secondSitePathStart(link);
    if (pathAt < 0)
        return {};
    return cutAtQueryAndFragment(link.decoded.mid(pathAt));
}

QString CanonicalLink(const VideoRef &ref)
{
    const SiteAddresses &sites = SiteAddresses::standard();
    // Any tag other than the second site's gets the watch address form.
    if (ref.tag == VideoRef::kSecondSite)
        return sites.secondSiteBase + u'/' + ref.id;
    return sites.watchBase + QStringLiteral("/watch?v=") + ref.id;
}

std::optional<VideoRef> recognizeLink(const QString &text)
{
    // The id can still be empty when the extractor finds no marker in the once-decoded text.
    if (IsMainServiceLink(text))
        return VideoRef{VideoRef::kMainService, ExtractMainServiceId(text)};
    if (IsSecondSiteLink(text))
        return VideoRef{VideoRef::kSecondSite, ExtractSecondSiteId(text)};
    return std::nullopt;
}
