#include "formats/FormatProbe.h"

#include "formats/FormatCatalogue.h"

#include <gtest/gtest.h>

namespace {

TEST(FindFormat, ExactIdsAndRules)
{
    const QStringList listing = {
        u"ID  EXT   RESOLUTION"_qs,
        QString(100, u'-'),
        u"137 mp4   1920x1080"_qs,
        u"1370 mp4  other"_qs,
        u"140 m4a   audio only"_qs,
        u"140 m4a   second"_qs,
        u"22"_qs,
        u" 251 webm leading blank"_qs,
        u"----------------------137 x"_qs,
    };
    const struct {
        QString wanted;
        QString found;
    } cases[] = {
        {u"137"_qs, u"137"_qs}, {u"140"_qs, u"140"_qs}, {u"248"_qs, QString()}, {u"ID"_qs, u"ID"_qs},
        {u"22"_qs, QString()},  // a line without a blank has no id
        {u"251"_qs, QString()}, // a line beginning with a blank has an empty id
        {u"1370"_qs, u"1370"_qs}, {u"13"_qs, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(findFormat(listing, c.wanted), c.found) << qPrintable(c.wanted);
    EXPECT_EQ(formatIdOf(u"\t140-2 m4a"_qs), u"140-2"_qs);
    for (const QString &unsafe : {u"140\"x m4a"_qs, u"140\\ m4a"_qs, u"14;0 m4a"_qs, u"140\u0301 m4a"_qs})
        EXPECT_EQ(formatIdOf(unsafe), QString()) << qPrintable(unsafe);
    EXPECT_EQ(formatIdOf(u"hls-1080p_a.B m3u8"_qs), u"hls-1080p_a.B"_qs);
    EXPECT_TRUE(isRuleLine(QString(22, u'-')));
    EXPECT_FALSE(isRuleLine(QString(21, u'-')));
}

// The fake extractor answers the probe's real command line.
TEST(Probe, ThroughTheExtractorCommandLine)
{
    const QString extractor = QStringLiteral(FAKE_EXTRACTOR);
    const QStringList lines = probeFormats(extractor, SiteAddresses::standard(), u"TypicalVid1"_qs);
    ASSERT_GT(lines.size(), 10);
    EXPECT_EQ(findFormat(lines, u"137"_qs), u"137"_qs);
    EXPECT_FALSE(buildVariantRows(lines, u"TypicalVid1"_qs, u"T"_qs, false, QString()).isEmpty());
    EXPECT_TRUE(probeFormats(extractor, SiteAddresses::standard(), u"emptyoutput"_qs).isEmpty());
    // The extractor's complaint goes to standard error, which the probe does not read.
    EXPECT_TRUE(probeFormats(extractor, SiteAddresses::standard(), u"failing"_qs).isEmpty());
    EXPECT_TRUE(probeFormats(u"/nonexistent/veraved.e32"_qs, SiteAddresses::standard(), u"x"_qs).isEmpty());
}

} // namespace
