/*
 * Tests parseWatchPage, which takes a watch page's lines and a video id and fills title, views,
 * publication date, length, a 4320p60 flag and a max-resolution thumbnail flag. It also covers
 * decodeTitleEntities and the temporary name generator. parse decodes bytes as UTF-8, splits them
 * into lines and passes a default id. RealPages compares whole results against saved pages when
 * the corpus folder is present.
 */
#include "sources/WatchPage.h"

#include "platform/TextLines.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

WatchPageInfo parse(const QByteArray &page, const QString &id = u"ABCDEFGHIJK"_qs)
{
    return parseWatchPage(splitLines(QString::fromUtf8(page)), id);
}

TEST(WatchPage, EachPassWithItsMarkerAndTerminator)
{
    // The length is read after "videoDetails", so 635 wins over the earlier "1". The thumbnail
    // counts because its address names the page's own id.
    const WatchPageInfo info = parse(
        "<html><meta name=\"title\" content=\"Tom &amp; Jerry &#39;90\"><meta name=\"x\" content=\"y\">\n"
        "<meta itemprop=\"interactionCount\" content=\"2756035380\"><meta itemprop=\"datePublished\" content=\"2019-05-03T07:00:00-07:00\">\n"
        "var a = {\"lengthSeconds\":\"1\",\"videoDetails\":{\"videoId\":\"x\",\"lengthSeconds\":\"635\",\"k\":1}\n"
        "\"qualityLabel\":\"4320p60\" https://i.ytimg.com/vi/ABCDEFGHIJK/maxresdefault.jpg\n");
    EXPECT_EQ(info.title, u"Tom & Jerry '90"_qs);
    EXPECT_EQ(info.views, u"2756035380"_qs);
    EXPECT_EQ(info.date, u"2019-05-03T07:00:00-07:00"_qs);
    EXPECT_EQ(info.length, u"635"_qs);
    EXPECT_TRUE(info.has4320p60);
    EXPECT_TRUE(info.maxresThumbnail);
}

TEST(WatchPage, MissingTerminatorsAndMisplacedMarkers)
{
    // A title with no closing quote runs to the end of its line. A lengthSeconds before
    // videoDetails, or one left unterminated, gives no length. A thumbnail for another id does not
    // set the flag.
    const WatchPageInfo info = parse("<meta name=\"title\" content=\"Runs to the end\n"
                                     "<meta itemprop=\"interactionCount\" content=\"12\n"
                                     "\"lengthSeconds\":\"99\" then \"videoDetails\":{\"other\":1}\n"
                                     "\"videoDetails\":{\"lengthSeconds\":\"unterminated\n"
                                     "\"lengthSeconds\":\"42\"\n"
                                     "https://i.ytimg.com/vi/OTHERVIDEO1/maxresdefault.jpg\n");
    EXPECT_EQ(info.title, u"Runs to the end"_qs);
    EXPECT_EQ(info.views, u"12"_qs);
    EXPECT_EQ(info.length, QString());
    EXPECT_FALSE(info.maxresThumbnail);
    EXPECT_FALSE(info.has4320p60);
    EXPECT_EQ(info.date, QString());
}

TEST(WatchPage, EntitiesDecodedInTheirOrder)
{
    // "&amp;quot;" becomes '"', so &amp; is decoded before &quot;. "&amp;amp;" loses only one
    // level, and &#39; becomes an apostrophe.
    EXPECT_EQ(decodeTitleEntities(u"a &amp;quot;b&amp;quot; &amp;amp; &#39;"_qs), u"a \"b\" &amp; '"_qs);
    // An empty title is skipped in favour of the next title line.
    EXPECT_EQ(parse("<meta name=\"title\" content=\"\">\n<meta name=\"title\" content=\"Second\">\n").title, u"Second"_qs);
}

// Real saved pages, read in place.
TEST(WatchPage, RealPages)
{
    // CORPUS_DIR is set at build time; when its folder is absent the test is skipped rather than
    // failed.
    const QString corpus = QStringLiteral(CORPUS_DIR "/");
    if (!QDir(corpus).exists())
        GTEST_SKIP() << "the real-world samples in ../shared/corpus are not here";
    const struct {
        const char *file;
        QString id;
        WatchPageInfo expected;
    } cases[] = {
#include "WatchPageCorpus.inc"
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray page = readFile(corpus + QLatin1String(c.file));
        ASSERT_FALSE(page.isEmpty());
        // The whole WatchPageInfo is compared, so every field of each expected row must match.
        EXPECT_EQ(parse(page, c.id), c.expected);
    }
}

TEST(WatchPage, TemporaryNames)
{
    const QString first = temporaryPageName();
    EXPECT_TRUE(QRegularExpression(u"^~[0-9]{6}\\.tmp$"_qs).match(first).hasMatch()) << qPrintable(first);
    bool differs = false;
    // The names are random, so a repeat is allowed; the test only needs a different name within 21
    // draws.
    for (int i = 0; i < 20 && !differs; ++i)
        differs = temporaryPageName() != first;
    EXPECT_TRUE(differs);
}

} // namespace
