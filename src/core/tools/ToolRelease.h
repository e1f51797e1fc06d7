#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One file of a release as the release service describes it.
struct ReleaseAsset {
    QString name;
    qint64 size = 0;
    QString url;    // browser_download_url, as it stands
    QString sha256; // from "digest" = "sha256:HEX", lower-case; empty when none is given
};

// The latest release of a tool: its tag and its files.
struct ToolRelease {
    QString tagName;
    QList<ReleaseAsset> assets;

    const ReleaseAsset *asset(const QString &name) const;

    // Reads the release service's JSON; nothing (and the reason) when it is not a release with a
    // tag, or a digest is malformed.
    static std::optional<ToolRelease> parse(const QByteArray &json, QString *reason);
};

// Where releases are read from and which addresses may be fetched. Plain http is allowed only
// to a loopback host (tests, vellora-tool against a local server); against the real service,
// files come only from its own hosts.
struct ReleaseSource {
    QString apiBase;         // stands in for https://api.github.com, without a final "/"
    QStringList assetHosts;  // empty: any host

    // The real release service and its asset hosts.
    static ReleaseSource standard();
    // Any server; the real service's base keeps its host rule.
    static ReleaseSource at(const QString &apiBase);

    // BASE/repos/OWNER/NAME/releases/latest
    QString latestReleaseUrl(const QString &repository) const;
    // Whether the base itself may be used (https, or http to a loopback host).
    bool baseAllowed() const;
    // Whether an asset address, or a redirect on the way to it, may be fetched.
    bool assetAllowed(const QString &address) const;
};

// Whether an address may be fetched at all: https, or http to a loopback host.
bool schemeAllowed(const QString &address);

// Dotted versions ("2025.10.22", "2025.10.22.1", "2.5.6", "v2.5.6"), compared part by part as
// numbers; a missing part counts as 0. Nothing when the text is not such a version.
std::optional<QList<int>> parseDottedVersion(const QString &text);
int compareVersions(const QList<int> &left, const QList<int> &right);
