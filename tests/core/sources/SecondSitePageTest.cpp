/*
 * Tests how pages of the second site are read: entity decoding of titles, splitting a page into
 * lines, picking the title and high-quality media address from player-script lines, and building a
 * page address. It also tests SecondSitePageRead, which fetches a page from a loopback HTTP
 * server, reads it from a temporary copy in the cache folder and reports one value through OnRead.
 * playerPage wraps the two lines that matter in noise lines. SecondSitePageReadTest points the
 * site base at its server before each test.
 */
#include "sources/SecondSitePage.h"

#include "devsupport/LoopbackHttpServer.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

// A page in the second site's shape: player-script lines, sponsor JSON with escaped slashes,
// tabs and mixed indentation.
QByteArray playerPage(const QByteArray &titleLine, const QByteArray &highLine)
{
    // Line ends mix \n, \r and \r\n, and indentation mixes tabs and spaces, so both line splitting
    // and trimming are exercised. The low-quality and thumbnail setters sit beside the high one,
    // so only the high marker may supply the address.
    return "<!doctype html>\r\n<html><head><title>page</title></head>\r\n"
           "<script>\n"
           "\tvar sponsors = {\"url\":\"https:\\/\\/ads.example\\/x\\/y.js\",\"id\":17};\n"
           "  \t  var html5player = new HTML5Player('html5video', '77');\n"
           "\t\t" + titleLine + "\n"
           "    html5player.setVideoUrlLow('https://media.example/low/clip.mp4?e=9');\r"
           "\t  " + highLine + "\r\n"
           "\thtml5player.setThumbUrl('https://img.example/t.jpg');\n"
           "</script></html>\n";
}

// name labels the generated test, raw is the input and decoded is the exact expected output.
struct EntityCase {
    const char *name;
    QString raw;
    QString decoded;
};

// Cases print as their names in test listings.
void PrintTo(const EntityCase &row, std::ostream *out)
{
    *out << row.name;
}

class EntityDecoding : public ::testing::TestWithParam<EntityCase> {};

// Each row goes through decodeSecondSiteEntities once and must match decoded exactly.
TEST_P(EntityDecoding, StepsRunInTheirOrder)
{
    EXPECT_EQ(decodeSecondSiteEntities(GetParam().raw), GetParam().decoded);
}

// The rows pin down the decoding order. "&amp;amp;" falls to "&" but "&amp;amp;amp;" only to
// "&amp;", so &amp; is replaced exactly twice. "&amp;eacute;" stays "&eacute;" while "&amp;quest;"
// becomes "?", so &eacute; is replaced before the &amp; steps and &quest; after them. Only the
// three-digit &#039; is handled, not &#39;. Names are case-sensitive, and unlisted entities such
// as &lt; stay as text. The last argument names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    SecondSiteTitles, EntityDecoding,
    ::testing::Values(
        EntityCase{"acute_and_ampersand", u"Caf&eacute; &amp; Bar"_qs, u"Caf\u00E9 & Bar"_qs},
        EntityCase{"three_digit_apostrophe", u"It&#039;s"_qs, u"It's"_qs},
        EntityCase{"two_digit_apostrophe_stays", u"It&#39;s"_qs, u"It&#39;s"_qs},
        EntityCase{"upper_case_names_are_distinct", u"&Eacute;t&eacute;"_qs, u"\u00C9t\u00E9"_qs},
        EntityCase{"capital_y_umlaut_outside_latin1", u"&Yuml;&yuml;"_qs, u"\u0178\u00FF"_qs},
        EntityCase{"double_escaped_ampersand", u"Tom &amp;amp; Jerry"_qs, u"Tom & Jerry"_qs},
        EntityCase{"triple_escaped_ampersand_loses_two_levels", u"&amp;amp;amp;"_qs, u"&amp;"_qs},
        EntityCase{"escaped_early_entity_stays_text", u"&amp;eacute;"_qs, u"&eacute;"_qs},
        EntityCase{"escaped_late_entity_becomes_character", u"&amp;quest;"_qs, u"?"_qs},
        EntityCase{"punctuation_names", u"&excl;&quot;&num;&percnt;&lpar;&rpar;&ast;&comma;&period;&sol;&colon;&semi;&quest;&commat;&lowbar;"_qs,
                   u"!\"#%()*,./:;?@_"_qs},
        EntityCase{"inverted_marks", u"&iexcl;Hola&excl; &iquest;Qu&eacute;&quest;"_qs, u"\u00A1Hola! \u00BFQu\u00E9?"_qs},
        EntityCase{"every_vowel_form", u"&agrave;&Ugrave;&yacute;&Yacute;&ucirc;&Ocirc;&ntilde;&Otilde;&Auml;&aring;&Aring;"_qs,
                   u"\u00E0\u00D9\u00FD\u00DD\u00FB\u00D4\u00F1\u00D5\u00C4\u00E5\u00C5"_qs},
        EntityCase{"unknown_and_numeric_entities_stay", u"&lt;b&gt; &#233; &nbsp;"_qs, u"&lt;b&gt; &#233; &nbsp;"_qs},
        EntityCase{"case_of_entity_name_matters", u"&AMP; &Amp;"_qs, u"&AMP; &Amp;"_qs}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(SecondSitePage, TitleAndHighQualityAddressFromThePlayerLines)
{
    // The title is trimmed and then decoded. The high address keeps its &amp; because it is only
    // trimmed.
    const QStringList lines = secondSitePageLines(
        playerPage("html5player.setVideoTitle('  Caf&eacute; &amp; Bar\t');",
                   "html5player.setVideoUrlHigh(' https://media.example/high/clip.mp4?e=1&amp;h=2 ');"));
    EXPECT_EQ(secondSiteTitle(lines), u"Caf\u00E9 & Bar"_qs);
    // The address is trimmed but not decoded.
    EXPECT_EQ(secondSiteMediaUrl(lines), u"https://media.example/high/clip.mp4?e=1&amp;h=2"_qs);
}

TEST(SecondSitePage, UnclosedTitleOnOneLineGivesWayToALaterLine)
{
    // A line whose quote never closes is passed over. So are the empty title and the all-blank
    // title, which counts as empty after trimming. The first non-empty title wins and later ones
    // are ignored.
    const QStringList lines = secondSitePageLines(
        "html5player.setVideoTitle('Never closed\n"
        "html5player.setVideoTitle('');\n"
        "html5player.setVideoTitle('   ');\n"
        "html5player.setVideoTitle('The real one');\n"
        "html5player.setVideoTitle('Too late');\n");
    EXPECT_EQ(secondSiteTitle(lines), u"The real one"_qs);
}

TEST(SecondSitePage, ApostropheEndsTheTitle)
{
    // A backslash does not escape the apostrophe: the title ends at the first apostrophe after the
    // opening one, keeping the backslash.
    EXPECT_EQ(secondSiteTitle(secondSitePageLines("html5player.setVideoTitle('Rock \\'n roll');")), u"Rock \\"_qs);
}

TEST(SecondSitePage, WithoutTheHighQualityMarkerThereIsNoAddress)
{
    // Double quotes, or a space before the parenthesis, do not match the marker, so no address is
    // found even though the title is.
    const QStringList lines = secondSitePageLines(playerPage("html5player.setVideoTitle('Only low');",
                                                             "html5player.setVideoUrlHigh(\"https://x/y.mp4\");\n"
                                                             "html5player.setVideoUrlHigh ('https://x/z.mp4');"));
    EXPECT_EQ(secondSiteTitle(lines), u"Only low"_qs);
    EXPECT_EQ(secondSiteMediaUrl(lines), QString());
}

TEST(SecondSitePage, ByteOrderMarkDroppedAndEveryLineEndCounts)
{
    // The leading UTF-8 byte order mark is dropped. \r, \r\n and \n each end a line, and a last
    // line without a line end still counts.
    const QStringList lines = secondSitePageLines("\xEF\xBB\xBFhtml5player.setVideoTitle('A');\r"
                                                  "html5player.setVideoUrlHigh('https://m/a.mp4');\r\nx\ny");
    EXPECT_EQ(lines, (QStringList{u"html5player.setVideoTitle('A');"_qs, u"html5player.setVideoUrlHigh('https://m/a.mp4');"_qs,
                                  u"x"_qs, u"y"_qs}));
    EXPECT_EQ(secondSiteTitle(lines), u"A"_qs);
    // A marker is not split over two lines.
    EXPECT_EQ(secondSiteMediaUrl(secondSitePageLines("html5player.setVideoUrlHigh('https://m/\na.mp4');")), QString());
}

TEST(SecondSitePage, PageAddressKeepsThePathAndEncodesTheRest)
{
    SiteAddresses sites;
    sites.secondSiteBase = u"http://127.0.0.1:9"_qs;
    // Characters allowed in a path, including '_', '.' and '~', stay as they are.
    EXPECT_EQ(secondSitePageUrl(sites, u"video123/Some_Title.x~y"_qs), u"http://127.0.0.1:9/video123/Some_Title.x~y"_qs);
    // Space, '?', '#' and non-ASCII characters are percent-encoded; é becomes its two UTF-8 bytes
    // %C3%A9.
    EXPECT_EQ(secondSitePageUrl(sites, u"video1/a b?c#d\u00E9"_qs), u"http://127.0.0.1:9/video1/a%20b%3Fc%23d%C3%A9"_qs);
}

class SecondSitePageReadTest : public ::testing::Test {
protected:
    // TestFolders supplies the folders, including the cache folder where temporary copies are
    // written.
    TestFolders world;
    LoopbackHttpServer server;
    SiteAddresses sites;

    void SetUp() override { sites.secondSiteBase = server.base(); }

    // This helper makes a fresh reader for each call, so every read fetches the page again. It
    // returns nullopt only when OnRead never fires within waitUntil's time; a failed read still
    // reports a value.
    std::optional<QString> read(const QString &pageId, SecondSitePageRead::Value value, QString *copy = nullptr)
    {
        SecondSitePageRead reader(world.folders(), sites);
        std::optional<QString> result;
        reader.OnRead = [&](const QString &text) { result = text; };
        reader.Start(pageId, value);
        if (copy)
            *copy = reader.CopyPath();
        if (!waitUntil([&] { return result.has_value(); }))
            return std::nullopt;
        return result;
    }
};

TEST_F(SecondSitePageReadTest, ReadsFromATemporaryCopyThatIsDeletedAfterwards)
{
    server.route("/video42/a_page", {200, playerPage("html5player.setVideoTitle('Clip &amp; more');",
                                                     "html5player.setVideoUrlHigh('https://m.example/c.mp4');")});
    QString copy;
    EXPECT_EQ(read(u"video42/a_page"_qs, SecondSitePageRead::Value::Title, &copy), u"Clip & more"_qs);
    // The copy is named with a tilde, six digits and .tmp, the same shape temporaryPageName
    // produces.
    EXPECT_TRUE(QRegularExpression(u"^~[0-9]{6}\\.tmp$"_qs).match(QFileInfo(copy).fileName()).hasMatch()) << qPrintable(copy);
    EXPECT_EQ(QFileInfo(copy).absolutePath() + u'/', world.folders().cacheFolder);
    EXPECT_EQ(read(u"video42/a_page"_qs, SecondSitePageRead::Value::MediaUrl), u"https://m.example/c.mp4"_qs);
    // Two reads mean two requests, so nothing is cached between reads.
    EXPECT_EQ(server.requests("/video42/a_page"), 2);
    // The cache folder must be empty once each read has reported, so each copy is deleted after
    // use.
    EXPECT_TRUE(QDir(world.folders().cacheFolder).isEmpty());
}

TEST_F(SecondSitePageReadTest, UnreachableOrErrorPageGivesEmptyValues)
{
    // An unrouted path still ends in OnRead, with an empty string rather than no value.
    EXPECT_EQ(read(u"video1/missing"_qs, SecondSitePageRead::Value::Title), QString());
    server.route("/video1/broken", {500, "html5player.setVideoUrlHigh('https://m/x.mp4');"});
    // An HTTP 500 body is searched like any other page.
    EXPECT_EQ(read(u"video1/broken"_qs, SecondSitePageRead::Value::MediaUrl), u"https://m/x.mp4"_qs)
        << "an error page is searched like any other page";
    // This base is meant to be unreachable; the read must still report an empty value and leave no
    // copy behind.
    sites.secondSiteBase = u"http://127.0.0.1:1"_qs;
    EXPECT_EQ(read(u"video1/x"_qs, SecondSitePageRead::Value::MediaUrl), QString());
    EXPECT_TRUE(QDir(world.folders().cacheFolder).isEmpty());
}

} // namespace
