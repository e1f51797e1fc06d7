#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One downloadable variant of a video: a row of the format list.
struct FormatEntry {
    enum Icon { FilmReel = 0, Play = 1, MusicalNote = 2 };

    QString label;     // " MP4 1080p FHD"
    QString videoId;
    QString fileName;  // sanitised title + the variant's suffix
    QString title;
    QString primarySelector;
    QString secondarySelector; // the audio of a two-stream variant, otherwise empty
    QString downloadedFile;
    Icon icon = FilmReel;

    friend bool operator==(const FormatEntry &, const FormatEntry &) = default;
};

// Replaces / \ : * " < > | ? & and the full stop by "_", nothing else.
QString sanitizeFileName(const QString &title);

// Sanitised title + suffix, the title shortened at a character boundary when the name would
// not fit the file system's 255 bytes; the suffix is always kept whole.
QString variantFileName(const QString &title, const QString &suffix);

// "es" from "es-CL"; empty without a hyphen.
QString userLanguageCode(const QString &localeName);

// The audio track for MP4 and audio variants: a 140-N track in the user's language, else
// "140/m4a/bestaudio" when such tracks exist, else "140" when listed, else empty.
QString m4aAudioSelector(const QStringList &lines, const QString &languageCode);

// The audio track for MKV variants: a 251-N track in the user's language, else "251/bestaudio".
QString webmAudioSelector(const QStringList &lines, const QString &languageCode);

// The catalogue's rows whose formats the listing offers, in the catalogue's order.
QList<FormatEntry> buildVariantRows(const QStringList &lines, const QString &videoId, const QString &title,
                                    bool has4320p60, const QString &languageCode);

// Every label of the catalogue once, from the largest picture down, then the audio variants and
// 3GP; the 8K row is listed under both of its labels (" MKV 4320p60 8K" before " MKV 4320p 8K").
QStringList catalogueLabels();
