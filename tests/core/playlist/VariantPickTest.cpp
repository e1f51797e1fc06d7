/*
 * Tests choosing a download variant from a format listing. Each listing file is split into lines,
 * built into rows by buildVariantRows, and searched by pickVariant for a requested label. A found
 * row is rendered as its label, primary selector and secondary selector. The tool's pick-variant
 * command is checked to print the same choice from standard input.
 */
#include "playlist/VariantPick.h"

#include "platform/TextLines.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QString listingPath(const char *name)
{
    const QString file = QLatin1String(name);
    // Names starting with "listing-" come from the shared corpus folder, and all others from the
    // fixtures folder.
    return file.startsWith(u"listing-"_qs) ? QStringLiteral(CORPUS_DIR "/") + file
                                           : QStringLiteral(FIXTURES_DIR "/listings/") + file;
}

QStringList listingLines(const char *name)
{
    return splitLines(QString::fromUtf8(readFile(listingPath(name))));
}

// "label|primary|secondary", or "none".
QString picked(const QStringList &lines, const QString &label)
{
    const auto row = pickVariant(buildVariantRows(lines, u"VID"_qs, u"T"_qs, false, u"es"_qs), label);
    // For example, label " MP4 1080p FHD" with selectors 137 and 140 gives " MP4 1080p
    // FHD|137|140". Audio-only rows have an empty secondary, as in " MP3 192k|140|".
    return row ? row->label + u'|' + row->primarySelector + u'|' + row->secondarySelector : u"none"_qs;
}

// The chosen label when offered, else the nearest lower one of its container, never a higher one
// or one of another container.
TEST(VariantPick, OverTheSharedListings)
{
    // Without the shared samples every listing would be empty, so the macro skips or fails the
    // whole test up front.
    SKIP_OR_FAIL_UNLESS(QDir(QStringLiteral(CORPUS_DIR)).exists(), "the real-world samples in ../shared/corpus are not here");
    // Requests match regardless of letter case and a leading blank, while returned labels keep
    // their leading blank. "MKV 4320p60 8K" falls to " MKV 2160p 4K", and "MKV 1080p FHD" gives
    // none because no MKV row at or below 1080p exists. "MP4 999p" and an empty label give none.
    const struct {
        const char *listing;
        const char *label;
        const char *row;
    } cases[] = {
        {"TypicalVid1.txt", "MP4 1080p FHD", " MP4 1080p FHD|137|140"},
        {"TypicalVid1.txt", " MP4 1080p60 FHD", " MP4 1080p FHD|137|140"},
        {"TypicalVid1.txt", "MKV 1080p FHD", "none"},
        {"TypicalVid1.txt", "MKV 2160p60 4K", " MKV 2160p 4K|313|251/bestaudio"},
        {"TypicalVid1.txt", "MKV 4320p60 8K", " MKV 2160p 4K|313|251/bestaudio"},
        {"TypicalVid1.txt", "MP3 192k", " MP3 192k|140|"},
        {"TypicalVid1.txt", "3gp 144P", " 3GP 144p|17|"},
        {"TwAjWaBFosg.txt", "MP4 720p HD", " MP4 720p HD|136|140"},
        {"listing-01.txt", "MP4 720p60 HD", " MP4 720p HD|22|"},
        {"listing-03.txt", "MP4 1080p FHD", " MP4 480p|135|140"},
        {"listing-03.txt", "3GP 144p", "none"},
        {"listing-04.txt", "MP4 1080p60 FHD", " MP4 1080p60 FHD|299|140"},
        {"listing-05.txt", "MP4 360p", "none"},
        {"listing-05.txt", "M4A 128k", "none"},
        {"listing-06.txt", "MKV 2160p 4K", " MKV 1440p60 QHD|308|251/bestaudio"},
        {"listing-06.txt", "OGG 64k", " OGG 64k|140/m4a/bestaudio|"},
        {"listing-07.txt", "m4a 128K", " M4A 128k|140-2|"},
        {"listing-07.txt", "MKV 720p HD", "none"},
        {"listing-08.txt", "MP4 144p", " MP4 144p|160|140"},
        {"listing-08.txt", "MP4 999p", "none"},
        {"listing-08.txt", "", "none"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.listing) + " / " + c.label);
        const QStringList lines = listingLines(c.listing);
        // An empty listing would let "none" pass without testing anything, so every file must
        // yield lines.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(picked(lines, QLatin1String(c.label)), QLatin1String(c.row));
    }
}

TEST(VariantPick, ToolPrintsTheRowOrNone)
{
    // After trimming, the tool prints the row tab-separated, or "none" when nothing fits. A label
    // such as "MP4 999p" makes it exit with 2 and print nothing.
    const struct {
        const char *listing;
        const char *label;
        QString output;
        int exitCode;
    } cases[] = {
        {"TypicalVid1.txt", "MP4 1080p60 FHD", u"MP4 1080p FHD\t137\t140"_qs, 0},
        {"TypicalVid1.txt", "MKV 720p HD", u"none"_qs, 0},
        {"TypicalVid1.txt", "MP4 999p", QString(), 2},
    };
    for (const auto &c : cases) {
        QProcess tool;
        tool.start(QStringLiteral(VELLORA_TOOL), {u"pick-variant"_qs, u"--variant"_qs, QLatin1String(c.label),
                                                  u"--locale"_qs, u"es-CL"_qs});
        ASSERT_TRUE(tool.waitForStarted());
        tool.write(readFile(listingPath(c.listing)));
        // Closing the write channel ends the tool's input, so it stops reading and can finish.
        tool.closeWriteChannel();
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), c.exitCode) << c.label;
        EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()).trimmed(), c.output) << c.label;
    }
}

} // namespace
