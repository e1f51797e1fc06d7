#pragma once

#include <QList>
#include <QString>

// One profile of a browser installed for the user, whose cookies the extractor can read.
struct BrowserProfile {
    QString browser;     // the extractor's name for the browser: "firefox", "chrome" ...
    QString displayName; // "Firefox", "Google Chrome" ...
    QString profileName; // the profile's own name, as the browser shows it
    QString path;        // the profile folder's full path

    // "Firefox: default-release", as the choice lists it.
    QString label() const;
    bool operator==(const BrowserProfile &other) const = default;
};

// The browsers whose cookies the extractor can read, by its names.
const QStringList &supportedBrowsers();

// A profile path the command line can carry: the extractor splits its argument at ":" and the
// command line's own convention treats '"' specially, so such paths, and paths with control
// characters, are never offered.
bool isUsableProfilePath(const QString &path);

// Every browser profile found in the home folder: Firefox's profiles.ini in its usual, snap and
// Flatpak places, and the Chromium family's "Local State" (Chromium, Google Chrome, Brave,
// Vivaldi, Opera, Microsoft Edge, including their snap and Flatpak places). Only profiles whose
// folder exists and whose path is usable are listed; the order is stable.
QList<BrowserProfile> detectBrowserProfiles(const QString &homeFolder);
