/*
 * Checks SecondSiteAnalysis, which fetches a page from the second site's base address and reads
 * the title and the high-quality media address out of its player script. It reports a
 * SecondSiteDownload, or nothing, through OnFinished. The fixture points SiteAddresses at a
 * loopback HTTP server, records each page copy reported through OnPageCopy, and waits for the
 * asynchronous finish. secondSiteDownload, which turns page id, title and address into a download,
 * is checked on its own for the addresses it accepts and the file names it builds.
 */
#include "app/SecondSiteAnalysis.h"

#include "devsupport/LoopbackHttpServer.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Builds a page whose script holds a sponsor object with an escaped link first, then the title and
// two addresses in html5player calls with mixed leading whitespace; the result must carry the
// setVideoUrlHigh address, not an earlier link.
QByteArray page(const QByteArray &title, const QByteArray &highUrl)
{
    return "<html><script>\n"
           "\tvar sponsor = {\"link\":\"https:\\/\\/ads.example\\/go\"};\n"
           "  html5player.setVideoTitle('" + title + "');\n"
           "\t  html5player.setVideoUrlLow('https://media.example/low.mp4');\n"
           "\t\thtml5player.setVideoUrlHigh('" + highUrl + "');\n"
           "</script></html>\n";
}

class SecondSiteAnalysisTest : public ::testing::Test {
protected:
    TestFolders world;
    LoopbackHttpServer server;
    SiteAddresses sites;
    QStringList copies;

    void SetUp() override { sites.secondSiteBase = server.base(); }

    // Runs one analysis to its end. Start must leave it busy, OnFinished must come before the wait
    // gives up, and it is idle after. The nested optional tells "not finished" apart from
    // "finished with nothing", and a timeout returns nothing.
    std::optional<SecondSiteDownload> analyse(const QString &pageId)
    {
        SecondSiteAnalysis analysis(world.folders(), sites);
        std::optional<std::optional<SecondSiteDownload>> finished;
        analysis.OnFinished = [&](const std::optional<SecondSiteDownload> &download) { finished = download; };
        // Each new copy may be reported only after the one before it is gone; the expectation
        // fails if the first copy still exists once a second one is reported.
        analysis.OnPageCopy = [&](const QString &copy) {
            copies << copy;
            EXPECT_FALSE(QFileInfo::exists(copies.first()) && copies.size() > 1) << "the first copy is gone";
        };
        analysis.Start(pageId);
        EXPECT_TRUE(analysis.IsBusy());
        EXPECT_TRUE(waitUntil([&] { return finished.has_value(); }));
        EXPECT_FALSE(analysis.IsBusy());
        return finished.value_or(std::nullopt);
    }
};

TEST_F(SecondSiteAnalysisTest, TitleAndAddressFromTwoFetchesIntoTwoCopiesThatBothGo)
{
    const QString media = server.url(u"/files/clip.mp4?e=1"_qs);
    // The title holds a slash, a colon and the entity &quest;. The result's title has the entity
    // decoded to a question mark, and the file name has each of /, : and ? turned into an
    // underscore, with the extension taken from the address before its query.
    server.route("/video7/a_clip", {200, page("A/B: C&quest;", media.toUtf8())});
    const std::optional<SecondSiteDownload> download = analyse(u"video7/a_clip"_qs);
    ASSERT_TRUE(download);
    EXPECT_EQ(*download, (SecondSiteDownload{u"A_B_ C_.mp4"_qs, media, u"video7/a_clip"_qs, u"A/B: C?"_qs}));
    // The page is fetched twice, each time into its own tilde-named copy in the cache folder, and
    // the cache folder is empty once the analysis finishes.
    EXPECT_EQ(server.requests("/video7/a_clip"), 2);
    ASSERT_EQ(copies.size(), 2);
    EXPECT_NE(copies.at(0), copies.at(1));
    for (const QString &copy : copies)
        EXPECT_TRUE(QFileInfo(copy).fileName().startsWith(u'~')) << qPrintable(copy);
    EXPECT_TRUE(QDir(world.folders().cacheFolder).isEmpty()) << "neither copy remains";
}

TEST_F(SecondSiteAnalysisTest, PageWithoutTheHighQualityAddressGivesNothing)
{
    server.route("/video8/low_only", {200, "  html5player.setVideoTitle('Low');\n"
                                           "  html5player.setVideoUrlLow('https://media.example/low.mp4');\n"});
    EXPECT_FALSE(analyse(u"video8/low_only"_qs));
    // A page id the server has no route for also finishes with nothing.
    EXPECT_FALSE(analyse(u"video8/not_there"_qs));
}

TEST_F(SecondSiteAnalysisTest, MissingTitleBecomesVideoAndId)
{
    server.route("/video9/x", {200, page("", "https://media.example/f.webm")});
    const auto download = analyse(u"video9/x"_qs);
    ASSERT_TRUE(download);
    EXPECT_EQ(download->title, u"Video video9/x"_qs);
    // With an empty title, "Video " plus the page id stands in, and the slash in the id becomes an
    // underscore in the file name.
    EXPECT_EQ(download->fileName, u"Video video9_x.webm"_qs);
}

struct AddressCase {
    const char *name;
    QString url;
    QString fileName; // empty: refused
};

// Cases print as their names in test listings.
void PrintTo(const AddressCase &row, std::ostream *out)
{
    *out << row.name;
}

class SecondSiteAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(SecondSiteAddress, OnlyVideoFilesOverHttpAreAccepted)
{
    const auto download = secondSiteDownload(u"video1/p"_qs, u"Title"_qs, GetParam().url);
    // A refused address gives no download, compared here as an empty file name.
    EXPECT_EQ(download ? download->fileName : QString(), GetParam().fileName);
}

// Accepted addresses are http or https in any case, with a path ending in a video container
// extension that is kept as written after the title. A query is ignored, so a script path followed
// by "?.mp4" is still refused. Other schemes, scheme-relative addresses, a path without extension,
// a dot only in the host, and the empty string are all refused.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SecondSiteAddress,
    ::testing::Values(AddressCase{"mp4_with_query", u"https://m.example/file.mp4?e=1"_qs, u"Title.mp4"_qs},
                      AddressCase{"upper_case_scheme_and_extension", u"HTTP://m.example/f.MKV"_qs, u"Title.MKV"_qs},
                      AddressCase{"each_container", u"http://m.example/f.m4v"_qs, u"Title.m4v"_qs},
                      AddressCase{"launcher_refused", u"https://m.example/run.desktop"_qs, QString()},
                      AddressCase{"script_refused", u"https://m.example/x.sh?.mp4"_qs, QString()},
                      AddressCase{"no_extension_refused", u"https://m.example/video"_qs, QString()},
                      AddressCase{"dot_only_in_host", u"https://m.example/"_qs, QString()},
                      AddressCase{"file_scheme_refused", u"file:///home/user/a.mp4"_qs, QString()},
                      AddressCase{"ftp_refused", u"ftp://m.example/a.mp4"_qs, QString()},
                      AddressCase{"relative_refused", u"//m.example/a.mp4"_qs, QString()},
                      AddressCase{"empty_refused", QString(), QString()}),
    [](const auto &param) { return std::string(param.param.name); });

TEST(SecondSiteFileName, LongTitleIsCutToTheFileSystemsLimit)
{
    // 200 copies of a two-byte UTF-8 character make 400 bytes, over the 255-byte limit the file
    // name is cut to, and the .webm extension must survive the cut.
    const QString title = QString(200, QChar(u'\u00E9'));
    const auto download = secondSiteDownload(u"v/p"_qs, title, u"https://m.example/a.webm"_qs);
    ASSERT_TRUE(download);
    EXPECT_LE(download->fileName.toUtf8().size(), 255);
    EXPECT_TRUE(download->fileName.endsWith(u".webm"_qs));
    EXPECT_EQ(download->title, title) << "the title itself is kept whole";
}

} // namespace
