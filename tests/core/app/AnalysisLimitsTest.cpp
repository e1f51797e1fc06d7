/*
 * Checks that an analysis and a second-site page read enforce their size limits exactly at the
 * boundary. A body one byte over the limit is rejected and one exactly at it is accepted. Another
 * test checks that a page sent a byte at a time ends at the analysis's own time limit. Every run
 * must also leave the cache folder empty.
 */
#include "app/Analysis.h"

#include "history/ThumbnailCache.h"
#include "devsupport/LoopbackHttpServer.h"
#include "sources/SecondSitePage.h"
#include "sources/WatchPage.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// A page with a title and a thumbnail address; the tests pad it with spaces to reach the size they
// need.
const QByteArray kPageHead = "<meta name=\"title\" content=\"Huge\">\n"
                             "https://i.ytimg.com/vi/TypicalVid1/maxresdefault.jpg\n";

// An analysis against a loopback site whose answers are too long or too slow.
class AnalysisLimits : public ::testing::Test {
protected:
    // Writes a shell launcher that execs the fake extractor with all its arguments, with
    // owner-only permissions including execute. The watch page and the images both point at the
    // loopback server.
    void SetUp() override
    {
        extractor = world.folders().applicationFolder + u"veraved.e32"_qs;
        writeFile(extractor, "#!/bin/sh\nexec \"" FAKE_EXTRACTOR "\" \"$@\"\n");
        QFile::setPermissions(extractor, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        sites = SiteAddresses::standard();
        sites.watchBase = server.base();
        sites.imageBase = server.base();
    }

    // Waits up to 60 s for the analysis to end. If nothing was reported, it returns a default
    // outcome so the caller's checks fail instead of the test crashing.
    AnalysisOutcome analyse(int timeLimitMs = 2 * 60 * 1000)
    {
        Analysis analysis(world.folders(), sites);
        analysis.TimeLimitMs = timeLimitMs;
        analysis.ExtractorPath = [this] { return extractor; };
        std::optional<AnalysisOutcome> outcome;
        analysis.OnFinished = [&outcome](Analysis *, const AnalysisOutcome &ended) { outcome = ended; };
        analysis.Start({VideoRef::kMainService, u"TypicalVid1"_qs});
        EXPECT_TRUE(waitUntil([&analysis] { return !analysis.IsRunning(); }, 60000));
        EXPECT_TRUE(outcome.has_value());
        EXPECT_TRUE(QDir(world.folders().cacheFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        return outcome.value_or(AnalysisOutcome());
    }

    TestFolders world;
    LoopbackHttpServer server;
    SiteAddresses sites;
    QString extractor;
};

TEST_F(AnalysisLimits, WatchPageAbove8MiBIsNotRead)
{
    // kPageHead plus (limit − head size + 1) spaces is exactly limit + 1 bytes.
    server.route("/watch", {200, kPageHead + QByteArray(kWatchPageSizeLimit - kPageHead.size() + 1, ' '), false});
    EXPECT_EQ(analyse().title, u"Video TypicalVid1"_qs); // as for a page that could not be fetched

    // Exactly the limit, so the page is read and its title used.
    server.route("/watch", {200, kPageHead + QByteArray(kWatchPageSizeLimit - kPageHead.size(), ' '), false});
    EXPECT_EQ(analyse().title, u"Huge"_qs);
}

TEST_F(AnalysisLimits, ThumbnailAbove8MiBIsNotKept)
{
    server.route("/watch", {200, kPageHead});
    // The thumbnail is one byte over its limit: the analysis still succeeds, the image is
    // requested once and nothing is kept.
    server.route("/vi/TypicalVid1/maxresdefault.jpg", {200, QByteArray(kThumbnailSizeLimit + 1, 'j'), false});
    EXPECT_TRUE(analyse().success);
    EXPECT_EQ(server.requests("/vi/TypicalVid1/maxresdefault.jpg"), 1);
    EXPECT_TRUE(QDir(world.folders().thumbnailFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A server that sends a byte every second never stalls the transfer, so only the analysis's
// own time limit ends it.
TEST_F(AnalysisLimits, DrippingPageEndsAtTheTimeLimit)
{
    // A thousand bytes at one per second would take about 1000 s; the 2000 ms limit ends the
    // analysis first, with no rows.
    server.route("/watch", {.body = QByteArray(1000, ' '), .pieceSize = 1, .pieceDelayMs = 1000});
    const AnalysisOutcome outcome = analyse(2000);
    EXPECT_FALSE(outcome.success);
    EXPECT_TRUE(outcome.rows.isEmpty());
}

} // namespace

namespace {

TEST(SecondSitePageLimits, PageAbove8MiBGivesNoValue)
{
    TestFolders world;
    LoopbackHttpServer server;
    SiteAddresses sites;
    sites.secondSiteBase = server.base();
    const QByteArray title = "html5player.setVideoTitle('Clip');\n";
    // Builds a fresh reader for each call. The "unread" fallback on timeout keeps a missed report
    // apart from the empty value a rejected page gives.
    const auto readTitle = [&] {
        SecondSitePageRead reader(world.folders(), sites);
        std::optional<QString> value;
        reader.OnRead = [&value](const QString &read) { value = read; };
        reader.Start(u"video42/a_page"_qs, SecondSitePageRead::Value::Title);
        EXPECT_TRUE(waitUntil([&value] { return value.has_value(); }, 30000));
        EXPECT_TRUE(QDir(world.folders().cacheFolder).entryList(QDir::Files | QDir::Hidden).isEmpty());
        return value.value_or(u"unread"_qs);
    };
    // One byte over the limit gives an empty value; the next route, exactly at the limit, gives
    // the title.
    server.route("/video42/a_page", {200, title + QByteArray(kSecondSitePageSizeLimit - title.size() + 1, ' '), false});
    EXPECT_EQ(readTitle(), QString());
    server.route("/video42/a_page", {200, title + QByteArray(kSecondSitePageSizeLimit - title.size(), ' '), false});
    EXPECT_EQ(readTitle(), u"Clip"_qs);
}

} // namespace
