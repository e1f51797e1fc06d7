#pragma once

#include <QDate>
#include <QString>
#include <QVersionNumber>

#include <optional>

// The versions the tools print and what they allow.

// An extractor release: its date and the build number some releases add ("2025.09.23.1").
struct ExtractorVersion {
    QDate date;
    int build = 0;

    friend bool operator<(const ExtractorVersion &a, const ExtractorVersion &b)
    {
        return a.date != b.date ? a.date < b.date : a.build < b.build;
    }
};

// The extractor's "--version" line: "YYYY.MM.DD" with an optional ".N"; nothing else.
std::optional<ExtractorVersion> parseExtractorVersion(const QString &text);

// Whole days from the release to today, never below 0.
int extractorAgeDays(const ExtractorVersion &version, const QDate &today);

// The first extractor that takes "--extractor-args youtube:skip=dash,hls" in place of the two
// manifest options it deprecated.
inline const QDate kManifestSkipByExtractorArgsSince{2025, 9, 23};
// The first extractor that knows "--js-runtimes".
inline const QDate kJsRuntimesOptionSince{2025, 11, 12};
// An extractor older than this no longer keeps up with the video service.
inline constexpr int kExtractorOutdatedAfterDays = 90;

// Whether a version text names a release of that date or later; false when it is unknown.
bool extractorAtLeast(const QString &version, const QDate &since);

// The dotted number in a runtime's first line: "deno 2.3.1 (stable, ...)" or "v22.11.0".
QVersionNumber runtimeVersionOf(const QString &firstLine);

// The converter's version from the first line of "ffmpeg -version"
// ("ffmpeg version 5.1.6-0+deb12u1 Copyright ..." gives "5.1.6-0+deb12u1"); the whole line when
// it has another form.
QString converterVersionOf(const QString &firstLine);

// The runtimes the extractor can use: deno from this version on, node from this one on.
inline const QVersionNumber kDenoUsableFrom{2, 3, 0};
inline const QVersionNumber kNodeUsableFrom{22};
