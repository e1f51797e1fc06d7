#pragma once

#include "sources/SiteAddresses.h"

#include <QString>
#include <QStringList>

// What the analysis reads from a video's public watch page; empty texts and false flags for
// pieces that are not found.
struct WatchPageInfo {
    QString title; // entities decoded, not trimmed, at most kMaxPageTitleLength characters
    QString length; // seconds, as written in the page
    QString views;
    QString date;
    bool maxresThumbnail = false;
    bool has4320p60 = false;

    friend bool operator==(const WatchPageInfo &, const WatchPageInfo &) = default;
};

// Six independent passes over the page's lines, each cutting its piece between a fixed marker
// and a fixed terminator.
WatchPageInfo parseWatchPage(const QStringList &lines, const QString &videoId);

// A title read from a page is cut to this many characters before it is used anywhere: a page
// whose title lacks its terminator would otherwise hand on the rest of a long line.
inline constexpr qsizetype kMaxPageTitleLength = 1000;
QString capPageTitle(const QString &title);

// "&amp;", then "&quot;", then "&#39;", each over the whole text.
QString decodeTitleEntities(QString title);

// "~" + six random digits + ".tmp".
QString temporaryPageName();

// A watch page is a few hundred kilobytes; a fetch of a longer one fails.
inline constexpr qint64 kWatchPageSizeLimit = 8 * 1024 * 1024;

// The address the page is fetched from.
QString watchPageAddress(const SiteAddresses &sites, const QString &videoId);

// Reads a fetched copy of the page; empty values when it cannot be read.
WatchPageInfo readWatchPageCopy(const QString &path, const QString &videoId);
