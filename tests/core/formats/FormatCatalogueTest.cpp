/*
 * Checks how an extractor format listing becomes the rows offered to the user. buildVariantRows
 * picks video rows in a fixed order and pairs each with an audio selector; when an M4A selector is
 * found it adds the audio conversion rows, and it names each row's file from the sanitized title.
 * m4aAudioSelector and webmAudioSelector prefer a track in the language from userLanguageCode and
 * otherwise fall back to generic selectors. Made-up listings, real samples from the corpus folder
 * and one fixture compared field by field are all used.
 */
#include "formats/FormatCatalogue.h"

#include "support/TestFolders.h"
#include "platform/TextLines.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// A row as "label|primary|secondary|icon".
QStringList rowsOf(const QStringList &listing, const QString &locale = QString(), bool has4320p60 = false)
{
    // A fixed video id and title, since only label, selectors and icon are compared here.
    QStringList rows;
    for (const FormatEntry &row : buildVariantRows(listing, u"VID"_qs, u"T"_qs, has4320p60, userLanguageCode(locale)))
        rows << row.label + u'|' + row.primarySelector + u'|' + row.secondarySelector + u'|' + QString::number(row.icon);
    return rows;
}

QStringList listing(const QStringList &ids)
{
    // A header line and a dashed line come first, as in the extractor's table; each id then gets
    // an mp4 line.
    QStringList lines{u"ID  EXT"_qs, QString(30, u'-')};
    for (const QString &id : ids)
        lines << id + u"  mp4  something"_qs;
    return lines;
}

// The 17 audio rows that follow the video rows whenever the M4A selector is not empty.
QStringList audioRows(const QString &selector)
{
    QStringList rows;
    // Audio rows use the M4A selector as primary, have no secondary and use icon 2, where video
    // rows use 0.
    for (const char *label : {" MP3 320k", " MP3 256k", " MP3 192k", " MP3 160k", " MP3 128k", " MP3 96k", " MP3 64k",
                              " FLAC 24b", " FLAC 16b", " OGG 320k", " OGG 256k", " OGG 192k", " OGG 160k", " OGG 128k",
                              " OGG 96k", " OGG 64k", " M4A 128k"})
        rows << QLatin1String(label) + u'|' + selector + u"||2"_qs;
    return rows;
}

TEST(Catalogue, SearchOrderAndAudioChoices)
{
    // Rows come in one order whatever order the ids appear in, and 140 adds the audio rows after
    // the video rows and before 3GP. 137 and 248 without 140 give no row at all, while 272 alone
    // fills both the 4320p row and the 2160p row. 22, 18 and 17 need no second selector, and 247
    // alone gives none. Ids are matched whole, so 1370 is not 137.
    const struct {
        const char *name;
        QStringList ids;
        QStringList rows;
    } cases[] = {
        {"137 248 140", {u"137"_qs, u"248"_qs, u"140"_qs}, QStringList{u" MP4 1080p FHD|137|140|0"_qs} + audioRows(u"140"_qs)},
        {"137 248 without 140", {u"137"_qs, u"248"_qs}, {}},
        {"248 251", {u"248"_qs, u"251"_qs}, {u" MKV 1080p FHD|248|251/bestaudio|0"_qs}},
        {"272 only", {u"272"_qs}, {u" MKV 4320p 8K|272|251/bestaudio|0"_qs, u" MKV 2160p 4K|272|251/bestaudio|0"_qs}},
        {"singles without 140", {u"22"_qs, u"18"_qs, u"17"_qs, u"247"_qs},
         {u" MP4 720p HD|22||0"_qs, u" MP4 360p|18||0"_qs, u" 3GP 144p|17||0"_qs}},
        {"order independent of lines", {u"17"_qs, u"160"_qs, u"140"_qs, u"315"_qs},
         QStringList{u" MKV 2160p60 4K|315|251/bestaudio|0"_qs, u" MP4 144p|160|140|0"_qs} + audioRows(u"140"_qs)
             + QStringList{u" 3GP 144p|17||0"_qs}},
        {"1370 is not 137", {u"1370"_qs, u"140"_qs}, audioRows(u"140"_qs)},
        {"empty", {}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rowsOf(listing(c.ids)), c.rows) << c.name;
    // With has4320p60 set, 571 gives the first row, labelled 4320p60.
    EXPECT_EQ(rowsOf(listing({u"571"_qs}), QString(), true).first(), u" MKV 4320p60 8K|571|251/bestaudio|0"_qs);
}

TEST(Catalogue, LanguageTracks)
{
    // Track ids carry the track number after a hyphen; the fr ids are followed by a quote or a
    // backslash and the it id by a non-ASCII letter.
    const QStringList lines = {u"140-0 m4a audio only [en] English"_qs, u"140-1 m4a audio only [es] Spanish"_qs,
                               u"251-0 webm audio only [EN] English"_qs, u"251-1 webm audio only [es] Spanish"_qs,
                               u"140-2\" m4a audio only [fr] French"_qs, u"251-2\\ webm audio only [fr] French"_qs,
                               u"140-3\u00e9 m4a audio only [it] Italian"_qs};
    // The language is the part of the locale before its hyphen and matches regardless of case, as
    // [EN] does for en-US. Without a usable match, the M4A selector falls back to
    // 140/m4a/bestaudio and the WebM one to 251/bestaudio.
    const struct {
        QString locale;
        QString m4a;
        QString webm;
    } cases[] = {
        {u"es-CL"_qs, u"140-1"_qs, u"251-1"_qs},
        {u"en-US"_qs, u"140-0"_qs, u"251-0"_qs},
        {u"de-DE"_qs, u"140/m4a/bestaudio"_qs, u"251/bestaudio"_qs},
        {u"es"_qs, u"140/m4a/bestaudio"_qs, u"251/bestaudio"_qs}, // no hyphen, no code
        {u"fr-FR"_qs, u"140/m4a/bestaudio"_qs, u"251/bestaudio"_qs}, // ids with a quote or a backslash
        {u"it-IT"_qs, u"140/m4a/bestaudio"_qs, u"251/bestaudio"_qs}, // an id with a letter beyond ASCII
    };
    for (const auto &c : cases) {
        EXPECT_EQ(m4aAudioSelector(lines, userLanguageCode(c.locale)), c.m4a) << qPrintable(c.locale);
        EXPECT_EQ(webmAudioSelector(lines, userLanguageCode(c.locale)), c.webm) << qPrintable(c.locale);
    }
    // A listing without 140 gives an empty M4A selector, which means no audio rows in
    // buildVariantRows.
    EXPECT_EQ(m4aAudioSelector({u"139 m4a"_qs}, u"es"_qs), QString());
}

TEST(Catalogue, FileNames)
{
    // Slash, colon, question mark, dot, ampersand, backslash, star, quote, angle brackets and bar
    // become underscores; the acute accent stays.
    EXPECT_EQ(sanitizeFileName(u"AC/DC: Live? 1.0 & more"_qs), u"AC_DC_ Live_ 1_0 _ more"_qs);
    EXPECT_EQ(sanitizeFileName(u"a\\b*c\"d<e>f|g´´h"_qs), u"a_b_c_d_e_f_g´´h"_qs);
    // 136 gives the 720p row: its file name is the sanitized title plus " (720p).mp4", while title
    // keeps the text as given.
    const QList<FormatEntry> rows = buildVariantRows(listing({u"136"_qs, u"140"_qs}), u"VID"_qs,
                                                     u"AC/DC: Live? 1.0 & more"_qs, false, QString());
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first().fileName, u"AC_DC_ Live_ 1_0 _ more (720p).mp4"_qs);
    EXPECT_EQ(rows.first().title, u"AC/DC: Live? 1.0 & more"_qs);
    EXPECT_EQ(rows.first().videoId, u"VID"_qs);

    // A long title in a non-Latin script is shortened to fit 255 bytes; the suffix stays whole.
    const QString title = QString(100, QChar(0x0416)) + QString(50, QChar(0x4E2D)) + u"\U0001F600\U0001F600"_qs;
    const QString name = variantFileName(title, u" (1080p).mp4"_qs);
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_TRUE(name.endsWith(u" (1080p).mp4"_qs));
    // chopped(12) strips the ASCII suffix; the kept part must be a prefix of the title and must
    // not end on half a surrogate pair.
    EXPECT_TRUE(title.startsWith(name.chopped(12)));
    EXPECT_FALSE(name.chopped(12).back().isHighSurrogate());
    EXPECT_EQ(variantFileName(u"short"_qs, u" (128k).m4a"_qs), u"short (128k).m4a"_qs);
}

// Names are cut once, at the longest run of whole characters that fits 255 bytes with the
// suffix, however long the title is.
TEST(Catalogue, LongTitlesCutAtTheLongestFit)
{
    const QString suffix = u" (1080p).mp4"_qs; // 12 bytes: 243 are left for the title
    // é takes 2 bytes, so 121 of them fit in 243 (242 bytes), and four-byte emoji fit 60 times
    // (240). Each invalid byte decodes to three-byte U+FFFD, so 81 fit. In the mixed case the é
    // would reach 244 bytes, and the cut stops before it even though the b after it would fit.
    const struct {
        const char *name;
        QString title;
        QString kept;
    } cases[] = {
        {"two-byte letters", QString(40000, QChar(0x00E9)), QString(121, QChar(0x00E9))},
        {"plain letters", QString(100000, u'a'), QString(243, u'a')},
        {"four-byte pairs", u"\U0001F600"_qs.repeated(20000), u"\U0001F600"_qs.repeated(60)},
        {"decoded invalid bytes", QString::fromUtf8(QByteArray(45000, '\xFF')), QString(81, QChar(0xFFFD))},
        {"mixed at the edge", QString(242, u'a') + QChar(0x00E9) + u"b"_qs, QString(242, u'a')},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(variantFileName(c.title, suffix), c.kept + suffix);
    }
    // An empty title leaves the suffix on its own.
    EXPECT_EQ(variantFileName(QString(), suffix), suffix);
}

// The real listings in ../shared/corpus, each turned into its rows.
TEST(Catalogue, RealListings)
{
    // CORPUS_DIR comes from the build; without that folder the checks below do not run.
    const QString corpus = QStringLiteral(CORPUS_DIR "/");
    SKIP_OR_FAIL_UNLESS(QDir(corpus).exists(), "the real-world samples in ../shared/corpus are not here");
    const QString webm = u"251/bestaudio"_qs;
    const struct {
        const char *file;
        QStringList videoRows; // before the audio rows
        QString m4a;           // empty: no audio rows
        // Whether the 3GP 144p row closes the list.
        bool threeGp;
    } cases[] = {
        {"listing-01.txt", {u" MP4 1080p FHD|137|140|0"_qs, u" MP4 720p HD|22||0"_qs, u" MP4 480p|135|140|0"_qs,
                            u" MP4 360p|18||0"_qs, u" MP4 240p|133|140|0"_qs, u" MP4 144p|160|140|0"_qs}, u"140"_qs, true},
        {"listing-03.txt", {u" MP4 480p|135|140|0"_qs, u" MP4 360p|18||0"_qs, u" MP4 240p|133|140|0"_qs,
                            u" MP4 144p|160|140|0"_qs}, u"140"_qs, false},
        {"listing-04.txt", {u" MP4 1080p60 FHD|299|140|0"_qs, u" MP4 720p60 HD|298|140|0"_qs, u" MP4 720p HD|22||0"_qs,
                            u" MP4 480p|135|140|0"_qs, u" MP4 360p|18||0"_qs, u" MP4 240p|133|140|0"_qs,
                            u" MP4 144p|160|140|0"_qs}, u"140"_qs, true},
        {"listing-05.txt", {}, QString(), false},
        // 140-drc counts as a track of its own language: the generic selector.
        {"listing-06.txt", {u" MKV 2160p60 4K|315|"_qs + webm + u"|0"_qs, u" MKV 1440p60 QHD|308|"_qs + webm + u"|0"_qs,
                            u" MP4 1080p60 FHD|299|140/m4a/bestaudio|0"_qs, u" MP4 720p60 HD|298|140/m4a/bestaudio|0"_qs,
                            u" MP4 720p HD|22||0"_qs, u" MP4 480p|135|140/m4a/bestaudio|0"_qs, u" MP4 360p|18||0"_qs,
                            u" MP4 240p|133|140/m4a/bestaudio|0"_qs, u" MP4 144p|160|140/m4a/bestaudio|0"_qs},
         u"140/m4a/bestaudio"_qs, false},
        {"listing-07.txt", {u" MKV 2160p 4K|313|251-3|0"_qs, u" MKV 1440p QHD|271|251-3|0"_qs,
                            u" MP4 1080p FHD|137|140-2|0"_qs, u" MP4 720p HD|136|140-2|0"_qs, u" MP4 480p|135|140-2|0"_qs,
                            u" MP4 360p|18||0"_qs, u" MP4 240p|133|140-2|0"_qs, u" MP4 144p|160|140-2|0"_qs},
         u"140-2"_qs, false},
        {"listing-08.txt", {u" MKV 2160p 4K|313|"_qs + webm + u"|0"_qs, u" MKV 1440p QHD|271|"_qs + webm + u"|0"_qs,
                            u" MP4 1080p FHD|137|140|0"_qs, u" MP4 720p HD|136|140|0"_qs, u" MP4 480p|135|140|0"_qs,
                            u" MP4 360p|18||0"_qs, u" MP4 240p|133|140|0"_qs, u" MP4 144p|160|140|0"_qs},
         u"140"_qs, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QStringList lines = splitLines(QString::fromUtf8(readFile(corpus + QLatin1String(c.file))));
        ASSERT_FALSE(lines.isEmpty());
        // Expected rows: the video rows, then the audio rows when the case has an M4A selector,
        // then 3GP when present.
        QStringList expected = c.videoRows;
        if (!c.m4a.isEmpty())
            expected += audioRows(c.m4a);
        if (c.threeGp)
            expected << u" 3GP 144p|17||0"_qs;
        // Every listing is read with the es-CL locale, which selectors such as listing-07's 140-2
        // and 251-3 depend on.
        EXPECT_EQ(rowsOf(lines, u"es-CL"_qs), expected);
    }
}

// A typical video's whole list, every field of every row.
TEST(Catalogue, TypicalVideoAsOneTable)
{
    // FIXTURES_DIR comes from the build; the fixture holds one complete listing.
    const QStringList lines =
        splitLines(QString::fromUtf8(readFile(QStringLiteral(FIXTURES_DIR "/listings/TypicalVid1.txt"))));
    QStringList rows;
    // Language en; the fields are joined as label, video id, file name, title, primary, secondary,
    // downloaded file and icon.
    for (const FormatEntry &row : buildVariantRows(lines, u"TypicalVid1"_qs, u"Fish & Chips: 2.0"_qs, false, u"en"_qs))
        rows << QStringList{row.label, row.videoId, row.fileName, row.title, row.primarySelector, row.secondarySelector,
                            row.downloadedFile, QString::number(row.icon)}.join(u'|');
    // t holds the video id field and the sanitized title that starts each file name; each row adds
    // its resolution or bitrate and its extension.
    const QString t = u"TypicalVid1|Fish _ Chips_ 2_0"_qs;
    const QString title = u"|Fish & Chips: 2.0|"_qs;
    // 8 video rows, 17 audio rows and the 3GP row, 26 in all; downloadedFile is empty in every
    // row.
    const QStringList expected = {
        u" MKV 2160p 4K|"_qs + t + u" (2160p).mkv"_qs + title + u"313|251/bestaudio||0"_qs,
        u" MKV 1440p QHD|"_qs + t + u" (1440p).mkv"_qs + title + u"271|251/bestaudio||0"_qs,
        u" MP4 1080p FHD|"_qs + t + u" (1080p).mp4"_qs + title + u"137|140||0"_qs,
        u" MP4 720p HD|"_qs + t + u" (720p).mp4"_qs + title + u"136|140||0"_qs,
        u" MP4 480p|"_qs + t + u" (480p).mp4"_qs + title + u"135|140||0"_qs,
        u" MP4 360p|"_qs + t + u" (360p).mp4"_qs + title + u"18|||0"_qs,
        u" MP4 240p|"_qs + t + u" (240p).mp4"_qs + title + u"133|140||0"_qs,
        u" MP4 144p|"_qs + t + u" (144p).mp4"_qs + title + u"160|140||0"_qs,
        u" MP3 320k|"_qs + t + u" (320k).mp3"_qs + title + u"140|||2"_qs,
        u" MP3 256k|"_qs + t + u" (256k).mp3"_qs + title + u"140|||2"_qs,
        u" MP3 192k|"_qs + t + u" (192k).mp3"_qs + title + u"140|||2"_qs,
        u" MP3 160k|"_qs + t + u" (160k).mp3"_qs + title + u"140|||2"_qs,
        u" MP3 128k|"_qs + t + u" (128k).mp3"_qs + title + u"140|||2"_qs,
        u" MP3 96k|"_qs + t + u" (96k).mp3"_qs + title + u"140|||2"_qs,
        u" MP3 64k|"_qs + t + u" (64k).mp3"_qs + title + u"140|||2"_qs,
        u" FLAC 24b|"_qs + t + u" (24b).flac"_qs + title + u"140|||2"_qs,
        u" FLAC 16b|"_qs + t + u" (16b).flac"_qs + title + u"140|||2"_qs,
        u" OGG 320k|"_qs + t + u" (320k).ogg"_qs + title + u"140|||2"_qs,
        u" OGG 256k|"_qs + t + u" (256k).ogg"_qs + title + u"140|||2"_qs,
        u" OGG 192k|"_qs + t + u" (192k).ogg"_qs + title + u"140|||2"_qs,
        u" OGG 160k|"_qs + t + u" (160k).ogg"_qs + title + u"140|||2"_qs,
        u" OGG 128k|"_qs + t + u" (128k).ogg"_qs + title + u"140|||2"_qs,
        u" OGG 96k|"_qs + t + u" (96k).ogg"_qs + title + u"140|||2"_qs,
        u" OGG 64k|"_qs + t + u" (64k).ogg"_qs + title + u"140|||2"_qs,
        u" M4A 128k|"_qs + t + u" (128k).m4a"_qs + title + u"140|||2"_qs,
        u" 3GP 144p|"_qs + t + u" (144p).3gp"_qs + title + u"17|||0"_qs,
    };
    EXPECT_EQ(rows, expected);
}

} // namespace
