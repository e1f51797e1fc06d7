/*
 * Reads the release service's JSON description into a tag and its assets, and decides which
 * addresses may be fetched. Plain http is allowed only to loopback hosts, and the asset hosts are
 * limited to the standard service's list when its base is used. Dotted version texts are parsed
 * and compared part by part.
 */
#include "tools/ToolRelease.h"

#include "sources/SiteAddresses.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {

bool isLoopbackHost(const QString &host)
{
    // The name localhost matches in any letter case.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    static const QRegularExpression ipv4Loopback(QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    return host == QLatin1String("::1") || ipv4Loopback.match(host).hasMatch();
}

} // namespace

// A linear search by exact, case-sensitive name. The pointer aims into assets and is valid only
// while that list stays unchanged.
const ReleaseAsset *ToolRelease::asset(const QString &name) const
{
    for (const ReleaseAsset &candidate : assets) {
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}

std::optional<ToolRelease> ToolRelease::parse(const QByteArray &json, QString *reason)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    const QJsonObject root = document.object();
    ToolRelease release;
    release.tagName = root.value(QStringLiteral("tag_name")).toString();
    // A null document still yields an empty object, so both unparsable JSON and a missing or empty
    // tag_name end here.
    if (document.isNull() || release.tagName.isEmpty()) {
        if (reason)
            *reason = QStringLiteral("the release description has no tag");
        return std::nullopt;
    }
    static const QRegularExpression sha256Hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    for (const QJsonValue &value : root.value(QStringLiteral("assets")).toArray()) {
        const QJsonObject object = value.toObject();
        ReleaseAsset asset;
        asset.name = object.value(QStringLiteral("name")).toString();
        asset.size = qint64(object.value(QStringLiteral("size")).toDouble());
        asset.url = object.value(QStringLiteral("browser_download_url")).toString();
        const QString digest = object.value(QStringLiteral("digest")).toString();
        // A digest in any other form, or none, leaves sha256 empty. mid(7) skips the seven
        // characters of "sha256:".
        if (digest.startsWith(QLatin1String("sha256:"))) {
            asset.sha256 = digest.mid(7).toLower();
            // One malformed digest rejects the whole release, not just that asset.
            if (!sha256Hex.match(asset.sha256).hasMatch()) {
                if (reason)
                    *reason = QStringLiteral("the digest of %1 is malformed").arg(asset.name);
                return std::nullopt;
            }
        }
        if (!asset.name.isEmpty())
            release.assets.append(asset);
    }
    return release;
}

bool schemeAllowed(const QString &address)
{
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

ReleaseSource ReleaseSource::standard()
{
    const SiteAddresses &sites = SiteAddresses::standard();
    return {sites.releaseApiBase, sites.releaseAssetHosts};
}

ReleaseSource ReleaseSource::at(const QString &apiBase)
{
    QString base = apiBase;
    while (base.endsWith(u'/'))
        base.chop(1);
    ReleaseSource source = standard();
    // Only the exact standard base keeps its asset-host list. Any other base gets an empty list,
    // which allows every host.
    if (base != source.apiBase)
        source = {base, {}};
    return source;
}

QString ReleaseSource::latestReleaseUrl(const QString &repository) const
{
    return apiBase + QStringLiteral("/repos/") + repository + QStringLiteral("/releases/latest");
}

bool ReleaseSource::baseAllowed() const
{
    return schemeAllowed(apiBase + u'/');
}

bool ReleaseSource::assetAllowed(const QString &address) const
{
    if (!schemeAllowed(address))
        return false;
    return assetHosts.isEmpty() || assetHosts.contains(QUrl(address).host().toLower());
}

std::optional<QList<int>> parseDottedVersion(const QString &text)
{
    // Each part is limited to nine digits, so toInt cannot overflow an int. The text is trimmed
    // first.
    static const QRegularExpression pattern(QStringLiteral("^v?(\\d{1,9}(?:\\.\\d{1,9})*)$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    QList<int> parts;
    for (const QString &part : match.captured(1).split(u'.'))
        parts.append(part.toInt());
    return parts;
}

int compareVersions(const QList<int> &left, const QList<int> &right)
{
    // Example: [2,5] and [2,5,0] compare equal, and [2025,10,22,1] against [2025,10,22] gives 1,
    // because the missing fourth part counts as 0.
    for (qsizetype i = 0; i < qMax(left.size(), right.size()); ++i) {
        const int a = i < left.size() ? left.at(i) : 0;
        const int b = i < right.size() ? right.at(i) : 0;
        if (a != b)
            return a < b ? -1 : 1;
    }
    return 0;
}
