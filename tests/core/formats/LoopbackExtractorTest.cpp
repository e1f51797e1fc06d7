// The real yt-dlp against the tests' loopback site through their extractor plugin: what the site
// shows with and without the signed-in browser's cookie, and media served in ranges.
#include "download/DownloadJob.h"
#include "formats/FormatProbe.h"
#include "process/CommandLineSplit.h"
#include "process/ConsoleRuns.h"
#include "support/DownloadWorld.h"
#include "support/LoopbackSite.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Upper bound, in milliseconds, on the wait for a download job to end. Both download tests pass it
// to waitUntil.
constexpr int kRunLimitMs = 180000; // the real extractor starts slowly on a loaded machine

// The fixture starts the loopback site and publishes two videos that share one muxed mp4 format.
// It then points the watch base at the site, so that watchUrl builds addresses the real extractor
// resolves there.
class LoopbackExtractor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // When yt-dlp is missing, SKIP_OR_FAIL_UNLESS ends the test before the site is needed.
        SKIP_OR_FAIL_UNLESS(!LoopbackSite::extractorPath().isEmpty(), "yt-dlp is not installed");
        ASSERT_TRUE(site.started()) << site.error().toStdString();
        // This single format carries both a video and an audio codec and is backed by 18.mp4 from
        // the media folder, so a download fetches one piece and needs no merge.
        const QJsonObject muxed{{u"format_id"_qs, u"18"_qs}, {u"ext"_qs, u"mp4"_qs},
                                {u"file"_qs, DownloadWorld::mediaFolder() + u"18.mp4"_qs},
                                {u"vcodec"_qs, u"avc1.42001E"_qs}, {u"acodec"_qs, u"mp4a.40.2"_qs},
                                {u"width"_qs, 64}, {u"height"_qs, 36}};
        // With requireCookie, the site lists this video's formats only for a request that carries
        // that cookie.
        site.setVideo(u"SignInVid01"_qs, {{u"title"_qs, u"Title"_qs}, {u"requireCookie"_qs, u"SID=letmein"_qs},
                                          {u"formats"_qs, QJsonArray{muxed}}});
        site.setVideo(u"OpenVideo01"_qs, {{u"title"_qs, u"Title"_qs}, {u"formats"_qs, QJsonArray{muxed}}});
        // The loopback base replaces the standard watch base, so every watch address built from
        // sites leads to the local site.
        sites.watchBase = site.base();
    }

    LoopbackSite site;
    DownloadWorld world;
    SiteAddresses sites = SiteAddresses::standard();
};

TEST_F(LoopbackExtractor, FormatsOnlyForTheSignedInBrowser)
{
    const QString extractor = LoopbackSite::extractorPath();
    // Without a cookie the probe lists no formats. The first recorded request shows the site was
    // still asked for this video's info, so the empty result comes from the refusal and not from a
    // missed connection.
    EXPECT_TRUE(probeFormats(extractor, sites, u"SignInVid01"_qs).isEmpty());
    EXPECT_TRUE(site.requests().value(0).startsWith(u"/info/SignInVid01\t"_qs));

    // Creates a browser profile under a fresh home folder that holds the SID=letmein cookie the
    // site demands.
    const QString profile =
        makeFirefoxProfile(world.root() + u"home"_qs, u"ab12.default-release"_qs, u"SID"_qs, u"letmein"_qs);
    ASSERT_FALSE(profile.isEmpty());
    // The extractor is run by hand with the probe's flags plus a cookie source, because
    // probeFormats takes none. The output is capped at kProbeOutputLimit.
    const QStringList listing = EjecutarConsola(
        joinCommandLine({extractor, u"--no-cache-dir"_qs, u"--no-warnings"_qs, u"--list-formats"_qs,
                         u"--cookies-from-browser"_qs, u"firefox:"_qs + profile, watchUrl(sites, u"SignInVid01"_qs)}),
        kProbeOutputLimit);
    EXPECT_EQ(findFormat(listing, u"18"_qs), u"18"_qs) << listing.join(u'\n').toStdString();
    // The site marks a request that carried a cookie with a trailing tab-separated field.
    EXPECT_TRUE(site.requests().constLast().endsWith(u"\tcookie"_qs));
}

TEST_F(LoopbackExtractor, MediaIsServedWholeAndInRanges)
{
    world.setRealExtractor(world.root() + u"arguments.log"_qs);
    world.setConverter();
    DownloadJob job;
    DownloadJobPlaces places = world.places(u"OpenVideo01"_qs);
    places.watchAddress = watchUrl(sites, u"OpenVideo01"_qs);
    // Only format 18 is named, with no separate second id, so one muxed piece is fetched. The
    // finished file must then equal the source media byte for byte.
    job.start({u"Title.mp4"_qs, world.downloadFolder(), u"YT"_qs, u"Title"_qs, u"OpenVideo01"_qs, {}, u"18"_qs, {}},
              places);
    ASSERT_TRUE(waitUntil([&job] { return job.state() == DownloadJobState::Ended; }, kRunLimitMs));
    ASSERT_EQ(job.outcome(), DownloadOutcome::Done) << job.failureOutput().toStdString();
    const QByteArray media = readFile(DownloadWorld::mediaFolder() + u"18.mp4"_qs);
    EXPECT_EQ(readFile(job.finalPath()), media);

    // Asks the site directly for bytes 100 through 199 inclusive, which is 100 bytes. The site's
    // log records that range as bytes=100-199.
    QProcess curl;
    curl.start(u"curl"_qs, {u"-s"_qs, u"-r"_qs, u"100-199"_qs, site.base() + u"/media/OpenVideo01/18"_qs});
    ASSERT_TRUE(curl.waitForFinished(60000));
    EXPECT_EQ(curl.readAllStandardOutput(), media.mid(100, 100));
    EXPECT_TRUE(site.requests().constLast().contains(u"\tbytes=100-199\t"_qs));
}

// The real extractor names its pieces in the order of the format selection; the roles come from
// that order, whatever the formats are called.
TEST_F(LoopbackExtractor, PiecesTakeTheirRolesFromTheExtractorsOrder)
{
    // One format is video-only (acodec none) and the other audio-only (vcodec none), so the job
    // must fetch two pieces and merge them into the mkv.
    const QJsonObject video{{u"format_id"_qs, u"248"_qs}, {u"ext"_qs, u"webm"_qs},
                            {u"file"_qs, DownloadWorld::mediaFolder() + u"248.webm"_qs}, {u"vcodec"_qs, u"vp8"_qs},
                            {u"acodec"_qs, u"none"_qs}, {u"width"_qs, 64}, {u"height"_qs, 36}};
    const QJsonObject audio{{u"format_id"_qs, u"250"_qs}, {u"ext"_qs, u"webm"_qs},
                            {u"file"_qs, DownloadWorld::mediaFolder() + u"250.webm"_qs}, {u"vcodec"_qs, u"none"_qs},
                            {u"acodec"_qs, u"opus"_qs}};
    site.setVideo(u"TwoStream01"_qs, {{u"title"_qs, u"Title"_qs}, {u"formats"_qs, QJsonArray{video, audio}}});
    world.setRealExtractor(world.root() + u"arguments.log"_qs);
    world.setConverter();
    DownloadJob job;
    DownloadJobPlaces places = world.places(u"TwoStream01"_qs);
    places.watchAddress = watchUrl(sites, u"TwoStream01"_qs);
    // Ids 250 and 248 are passed in that order. The expected stream order checked below comes from
    // how the extractor orders its pieces.
    job.start({u"Title.mkv"_qs, world.downloadFolder(), u"YT"_qs, u"Title"_qs, u"TwoStream01"_qs, u"250"_qs, u"248"_qs, {}},
              places);
    ASSERT_TRUE(waitUntil([&job] { return job.state() == DownloadJobState::Ended; }, kRunLimitMs));
    ASSERT_EQ(job.outcome(), DownloadOutcome::Done) << job.failureOutput().toStdString();
    // Reads the merged file's stream list, which must hold one video stream first and then one
    // audio stream.
    EXPECT_EQ(streamKinds(job.finalPath()), texts({"video", "audio"}));
}

} // namespace
