/*
 * Turns a FakeRelease into routes on a LoopbackHttpServer. json describes each file with a
 * download URL on that server's base address. serve registers the description and, under the same
 * /download/TAG/NAME pattern, each file's body. So the JSON has to come from the server that
 * serves the files.
 */
#include "devsupport/FakeRelease.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray sha256Line(const QByteArray &body, const QString &name)
{
    // Two spaces separate the hex digest from the name. For example, a file "a.tar" gets "HEX
    // a.tar\n".
    return QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + "  " + name.toUtf8() + '\n';
}

QByteArray FakeRelease::json(const LoopbackHttpServer &server) const
{
    QJsonArray assets;
    for (const FakeReleaseFile &file : files) {
        QJsonObject asset{{QStringLiteral("name"), file.name},
                          {QStringLiteral("size"), double(file.announcedSize >= 0 ? file.announcedSize : file.body.size())},
                          {QStringLiteral("browser_download_url"), server.url(QStringLiteral("/download/%1/%2").arg(tag, file.name))}};
        // "auto" gives "sha256:" plus the lowercase hex of the body. An empty digest leaves the
        // key out, and any other text is sent unchanged, for example to announce a wrong digest.
        if (file.digest == QLatin1String("auto"))
            asset.insert(QStringLiteral("digest"), QStringLiteral("sha256:") + QString::fromLatin1(QCryptographicHash::hash(file.body, QCryptographicHash::Sha256).toHex()));
        else if (!file.digest.isEmpty())
            asset.insert(QStringLiteral("digest"), file.digest);
        assets.append(asset);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("tag_name"), tag}, {QStringLiteral("assets"), assets}}).toJson();
}

void FakeRelease::serve(LoopbackHttpServer &server) const
{
    HttpRoute description = descriptionRoute;
    // A description route with a body of its own replaces the generated JSON, for example to serve
    // malformed text.
    if (description.body.isEmpty())
        description.body = json(server);
    server.route(QStringLiteral("/repos/%1/releases/latest").arg(repository).toUtf8(), description);
    for (const FakeReleaseFile &file : files) {
        HttpRoute route = file.route;
        // Overwrites any body set on the file's route, so the route only shapes status, headers
        // and pacing.
        route.body = file.body;
        server.route(QStringLiteral("/download/%1/%2").arg(tag, file.name).toUtf8(), route);
    }
}

// Returns a pointer into files. It is invalidated once the list is changed, and null when no file
// has that exact name.
FakeReleaseFile *FakeRelease::file(const QString &name)
{
    for (FakeReleaseFile &candidate : files) {
        if (candidate.name == name)
            return &candidate;
    }
    return nullptr;
}
