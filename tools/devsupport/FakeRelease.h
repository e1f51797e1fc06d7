#pragma once

#include "devsupport/LoopbackHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A release as the release service describes it, served from a loopback server: the JSON at
// /repos/REPOSITORY/releases/latest and each file under /download/TAG/NAME.
struct FakeReleaseFile {
    QString name;
    QByteArray body;
    HttpRoute route;          // how the file is served; its body is set from `body`
    QString digest = QStringLiteral("auto"); // "auto": sha256 of the body; empty: none given
    qint64 announcedSize = -1; // the JSON's size; -1: the body's
};

struct FakeRelease {
    QString repository;
    QString tag;
    QList<FakeReleaseFile> files;
    HttpRoute descriptionRoute; // how the JSON is served; its body is set from the release

    QByteArray json(const LoopbackHttpServer &server) const;
    void serve(LoopbackHttpServer &server) const;
    FakeReleaseFile *file(const QString &name);
};

// "HEX  NAME\n", as sha256sum writes it.
QByteArray sha256Line(const QByteArray &body, const QString &name);
