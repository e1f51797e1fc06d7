#pragma once

#include "options/BrowserDetection.h"
#include "process/ToolCommands.h"

#include <QString>

#include <optional>

// The user's download options. All are off by default, and then no command line changes.
struct DownloadOptions {
    std::optional<BrowserProfile> signIn; // the browser whose cookies the extractor reads
    QString subtitleLanguages;            // "en,es"; empty: no subtitles
    bool embedSubtitles = false;          // into two-stream MP4 and MKV files instead of beside them
    int speedLimitKiB = 0;                // KiB/s; 0: no limit

    bool operator==(const DownloadOptions &other) const = default;

    // What the options add to the probe and the diagnosis run: the sign-in.
    ExtractorExtras probeExtras() const;
    // What they add to the download: the sign-in and the speed limit.
    ExtractorExtras downloadExtras() const;
    // The signed-in browser's name ("Firefox"); empty without a sign-in.
    QString signedInBrowser() const { return signIn ? signIn->displayName : QString(); }
    // The speed limit in bytes per second for the direct download; 0: none.
    qint64 speedLimitBytes() const { return qint64(speedLimitKiB) * 1024; }
};

// A subtitle language list: language codes of letters, digits, "_" and "-", separated by commas.
bool isValidSubtitleLanguages(const QString &languages);

// The largest speed limit offered, in KiB/s (1 GiB/s).
inline constexpr int kMaxSpeedLimitKiB = 1024 * 1024;
