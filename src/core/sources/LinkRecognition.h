#pragma once

#include "platform/TextLines.h"

#include <QString>

#include <optional>

// A recognised link: the source tag and the id the rest of the application works with.
struct VideoRef {
    QString tag; // kMainService or kSecondSite
    QString id;  // main service: the video id; second site: the page path after the host

    static inline const QString kMainService = QStringLiteral("YT");
    static inline const QString kSecondSite = QStringLiteral("XV");

    friend bool operator==(const VideoRef &, const VideoRef &) = default;
};

QString DecodeUrlText(const QString &text);

bool IsMainServiceLink(const QString &text);
QString ExtractMainServiceId(const QString &text);
bool IsSecondSiteLink(const QString &text);
QString ExtractSecondSiteId(const QString &text);

QString CanonicalLink(const VideoRef &ref);

// The main service wins when a text satisfies both recognisers; nullopt when it is no link.
std::optional<VideoRef> recognizeLink(const QString &text);
