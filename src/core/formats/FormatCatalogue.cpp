/*
 * Builds the format list from the extractor's listing. A fixed catalogue of resolutions, each
 * holding candidate format ids in order of preference, is checked against the listing, and each
 * video row found gets the M4A or WebM audio selector its container needs. The audio selectors are
 * chosen once per list from the language-tagged tracks, and the audio-only rows reuse the M4A
 * selector. catalogueLabels walks the same tables to name every row the list can show.
 */
#include "formats/FormatCatalogue.h"

#include "formats/FormatProbe.h"
#include "platform/FileNameFit.h"

namespace {

enum class Audio { None, M4A, WebM };

// One format id that can fill a resolution's row, with that row's label and file name suffix.
struct Candidate {
    const char *formatId;
    Audio audio; // None: a single stream with picture and sound
    const char *label;
    const char *suffix;
};

// The candidates are tried in order, and the first listed one settles the row.
struct Resolution {
    QList<Candidate> candidates;
};

// Rows 2 to 13 of the catalogue; row 1 depends on the 4320p60 flag and is built apart.
const QList<Resolution> &videoResolutions()
{
    static const QList<Resolution> resolutions = {
        {{{"315", Audio::WebM, " MKV 2160p60 4K", " (2160p60).mkv"}}},
        {{{"313", Audio::WebM, " MKV 2160p 4K", " (2160p).mkv"}, {"272", Audio::WebM, " MKV 2160p 4K", " (2160p).mkv"}}},
        {{{"308", Audio::WebM, " MKV 1440p60 QHD", " (1440p60).mkv"}}},
        {{{"271", Audio::WebM, " MKV 1440p QHD", " (1440p).mkv"}}},
        {{{"299", Audio::M4A, " MP4 1080p60 FHD", " (1080p60).mp4"}, {"303", Audio::WebM, " MKV 1080p60 FHD", " (1080p60).mkv"}}},
        {{{"37", Audio::None, " MP4 1080p FHD", " (1080p).mp4"}, {"137", Audio::M4A, " MP4 1080p FHD", " (1080p).mp4"},
          {"46", Audio::None, " MKV 1080p FHD", " (1080p).mkv"}, {"248", Audio::WebM, " MKV 1080p FHD", " (1080p).mkv"}}},
        {{{"298", Audio::M4A, " MP4 720p60 HD", " (720p60).mp4"}, {"302", Audio::WebM, " MKV 720p60 HD", " (720p60).mkv"}}},
        {{{"22", Audio::None, " MP4 720p HD", " (720p).mp4"}, {"136", Audio::M4A, " MP4 720p HD", " (720p).mp4"},
          {"45", Audio::None, " MKV 720p HD", " (720p).mkv"}, {"247", Audio::WebM, " MKV 720p HD", " (720p).mkv"}}},
        {{{"59", Audio::None, " MP4 480p", " (480p).mp4"}, {"78", Audio::None, " MP4 480p", " (480p).mp4"},
          {"135", Audio::M4A, " MP4 480p", " (480p).mp4"}, {"212", Audio::M4A, " MP4 480p", " (480p).mp4"},
          {"44", Audio::None, " MKV 480p", " (480p).mkv"}, {"244", Audio::WebM, " MKV 480p", " (480p).mkv"},
          {"245", Audio::WebM, " MKV 480p", " (480p).mkv"}, {"246", Audio::WebM, " MKV 480p", " (480p).mkv"}}},
        {{{"18", Audio::None, " MP4 360p", " (360p).mp4"}, {"134", Audio::M4A, " MP4 360p", " (360p).mp4"},
          {"43", Audio::None, " MKV 360p", " (360p).mkv"}, {"243", Audio::WebM, " MKV 360p", " (360p).mkv"}}},
        {{{"133", Audio::M4A, " MP4 240p", " (240p).mp4"}, {"242", Audio::WebM, " MKV 240p", " (240p).mkv"}}},
        {{{"160", Audio::M4A, " MP4 144p", " (144p).mp4"}, {"278", Audio::WebM, " MKV 144p", " (144p).mkv"}}},
    };
    return resolutions;
}

struct AudioVariant {
    const char *label;
    const char *suffix;
};

const QList<AudioVariant> &audioVariants()
{
    // Each of these rows downloads the M4A selector alone; only the label and suffix set them
    // apart.
    static const QList<AudioVariant> variants = {
        {" MP3 320k", " (320k).mp3"}, {" MP3 256k", " (256k).mp3"}, {" MP3 192k", " (192k).mp3"},
        {" MP3 160k", " (160k).mp3"}, {" MP3 128k", " (128k).mp3"}, {" MP3 96k", " (96k).mp3"},
        {" MP3 64k", " (64k).mp3"},   {" FLAC 24b", " (24b).flac"}, {" FLAC 16b", " (16b).flac"},
        {" OGG 320k", " (320k).ogg"}, {" OGG 256k", " (256k).ogg"}, {" OGG 192k", " (192k).ogg"},
        {" OGG 160k", " (160k).ogg"}, {" OGG 128k", " (128k).ogg"}, {" OGG 96k", " (96k).ogg"},
        {" OGG 64k", " (64k).ogg"},   {" M4A 128k", " (128k).m4a"},
    };
    return variants;
}

// The id of the first line whose id contains the prefix and whose text names the language.
QString trackInLanguage(const QStringList &lines, const QString &prefix, const QString &languageCode, bool *seen)
{
    // With languageCode "es" the tag is "[es" and is looked for in the lowered line; the id
    // returned is taken from the original line, so its case is kept.
    const QString tag = u'[' + languageCode;
    for (const QString &line : lines) {
        if (isRuleLine(line))
            continue;
        const QString lowered = line.toLower();
        const QString id = formatIdOf(lowered);
        // A containment test: the id only has to hold the prefix somewhere.
        if (!id.contains(prefix))
            continue;
        // Set for any id with the prefix before the language test, so it also reports such tracks
        // when the code is empty and nothing can match.
        if (seen)
            *seen = true;
        if (!languageCode.isEmpty() && lowered.contains(tag))
            return formatIdOf(line);
    }
    return {};
}

} // namespace

QString sanitizeFileName(const QString &title)
{
    QString name = title;
    // Each listed character is ASCII and is replaced in place, so the name keeps its length in
    // UTF-16 units.
    for (QChar &c : name) {
        switch (c.unicode()) {
        case u'/': case u'\\': case u':': case u'*': case u'"': case u'<': case u'>': case u'|': case u'?':
        case u'&': case u'.':
            c = u'_';
            break;
        default:
            break;
        }
    }
    return name;
}

QString variantFileName(const QString &title, const QString &suffix)
{
    return fitFileName(sanitizeFileName(title), suffix);
}

QString userLanguageCode(const QString &localeName)
{
    const qsizetype hyphen = localeName.indexOf(u'-');
    // A hyphen at index 0, or none at all, gives empty: "-CL" and "en_US" both give "".
    if (hyphen <= 0)
        return {};
    return localeName.left(hyphen).toLower();
}

QString m4aAudioSelector(const QStringList &lines, const QString &languageCode)
{
    bool multiLanguage = false;
    const QString track = trackInLanguage(lines, QStringLiteral("140-"), languageCode, &multiLanguage);
    // A track in the user's language wins. Failing that, any 140- track sets multiLanguage and the
    // fallback chain is returned. With neither, the plain "140" is returned only when the listing
    // has it.
    if (!track.isEmpty())
        return track;
    if (multiLanguage)
        return QStringLiteral("140/m4a/bestaudio");
    return findFormat(lines, QStringLiteral("140"));
}

QString webmAudioSelector(const QStringList &lines, const QString &languageCode)
{
    if (!languageCode.isEmpty()) {
        const QString track = trackInLanguage(lines, QStringLiteral("251-"), languageCode, nullptr);
        if (!track.isEmpty())
            return track;
    }
    // Never empty, so a WebM candidate always gets a row once its video id is listed.
    return QStringLiteral("251/bestaudio");
}

QList<FormatEntry> buildVariantRows(const QStringList &lines, const QString &videoId, const QString &title,
                                    bool has4320p60, const QString &languageCode)
{
    const QString m4a = m4aAudioSelector(lines, languageCode);
    const QString webm = webmAudioSelector(lines, languageCode);
    QList<FormatEntry> rows;
    auto addRow = [&](const QString &label, const QString &suffix, const QString &primary, const QString &secondary,
                      FormatEntry::Icon icon) {
        rows.append({label, videoId, variantFileName(title, suffix), title, primary, secondary, QString(), icon});
    };

    // A copy of the shared table, so prepending the 8K row leaves the static list unchanged.
    QList<Resolution> resolutions = videoResolutions();
    // The 8K row's three candidates share one label and suffix, picked by has4320p60.
    resolutions.prepend({{{"272", Audio::WebM, has4320p60 ? " MKV 4320p60 8K" : " MKV 4320p 8K",
                           has4320p60 ? " (4320p60).mkv" : " (4320p).mkv"},
                          {"402", Audio::WebM, has4320p60 ? " MKV 4320p60 8K" : " MKV 4320p 8K",
                           has4320p60 ? " (4320p60).mkv" : " (4320p).mkv"},
                          {"571", Audio::WebM, has4320p60 ? " MKV 4320p60 8K" : " MKV 4320p 8K",
                           has4320p60 ? " (4320p60).mkv" : " (4320p).mkv"}}});
    for (const Resolution &resolution : resolutions) {
        for (const Candidate &candidate : resolution.candidates) {
            const QString id = QLatin1String(candidate.formatId);
            if (findFormat(lines, id).isEmpty())
                continue;
            const QString audio = candidate.audio == Audio::M4A ? m4a : candidate.audio == Audio::WebM ? webm : QString();
            if (candidate.audio == Audio::None || !audio.isEmpty())
                addRow(QLatin1String(candidate.label), QLatin1String(candidate.suffix), id, audio, FormatEntry::FilmReel);
            // The first listed candidate settles the resolution even when it adds no row: with
            // "137" listed and m4a empty, 1080p gets no row, even if "248" is listed.
            break;
        }
    }
    // Without an M4A selector, none of the audio variants are offered.
    if (!m4a.isEmpty()) {
        for (const AudioVariant &variant : audioVariants())
            addRow(QLatin1String(variant.label), QLatin1String(variant.suffix), m4a, QString(), FormatEntry::MusicalNote);
    }
    if (!findFormat(lines, QStringLiteral("17")).isEmpty())
        addRow(QStringLiteral(" 3GP 144p"), QStringLiteral(" (144p).3gp"), QStringLiteral("17"), QString(),
               FormatEntry::FilmReel);
    return rows;
}

QStringList catalogueLabels()
{
    // The 8K labels come from buildVariantRows rather than the table, so they are put first here.
    QStringList labels = {QStringLiteral(" MKV 4320p60 8K"), QStringLiteral(" MKV 4320p 8K")};
    for (const Resolution &resolution : videoResolutions()) {
        for (const Candidate &candidate : resolution.candidates) {
            const QString label = QLatin1String(candidate.label);
            // Several candidates share a label, such as the two " MP4 1080p FHD" ones, so each
            // label is kept once.
            if (!labels.contains(label))
                labels.append(label);
        }
    }
    for (const AudioVariant &variant : audioVariants())
        labels.append(QLatin1String(variant.label));
    labels.append(QStringLiteral(" 3GP 144p"));
    return labels;
}
