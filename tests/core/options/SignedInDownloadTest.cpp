// The real yt-dlp end to end, through the tests' loopback site and extractor plugin: a video
// whose formats the site shows only to a signed-in browser, and subtitles fetched after the
// download.
#include "app/Analysis.h"
#include "diagnosis/FailureDiagnoser.h"
#include "download/DownloadJob.h"
#include "options/DownloadOptionsStore.h"
#include "settings/LanguageFiles.h"
#include "support/DownloadWorld.h"
#include "support/LoopbackSite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Served only to a request carrying the cookie that the fixture's browser profile holds;
// kOpenVideo has no such demand and offers an English subtitle.
const QString kSignedInVideo = u"SignInVid01"_qs;
const QString kOpenVideo = u"OpenVideo01"_qs;
constexpr int kRunLimitMs = 180000; // the real extractor starts slowly on a loaded machine

// Describes one format for the loopback site, tied to a media file named after its id and
// extension; a codec of none marks a video-only or audio-only format.
QJsonObject format(const QString &id, const QString &ext, const QString &vcodec, const QString &acodec)
{
    const QString file = DownloadWorld::mediaFolder() + id + u'.' + ext;
    return {{u"format_id"_qs, id}, {u"ext"_qs, ext}, {u"file"_qs, file}, {u"vcodec"_qs, vcodec},
            {u"acodec"_qs, acodec}, {u"width"_qs, 64}, {u"height"_qs, 36}};
}

// Each test starts the loopback site and points the download world at the real extractor, with an
// argument log, and at the converter. It also makes a browser profile in a temporary home that
// holds the cookie kSignedInVideo requires.
class SignedInSite : public ::testing::Test {
protected:
    void SetUp() override
    {
        SKIP_OR_FAIL_UNLESS(!LoopbackSite::extractorPath().isEmpty(), "yt-dlp is not installed");
        ASSERT_TRUE(site.started()) << site.error().toStdString();
        // The launcher writes each run's arguments to argumentLog, which runs() parses.
        world.setRealExtractor(argumentLog);
        world.setConverter();
        // The cookie name and value given here must match the requireCookie entry set below.
        profile = makeFirefoxProfile(home, u"ab12.default-release"_qs, u"SID"_qs, u"letmein"_qs);
        ASSERT_FALSE(profile.isEmpty());
        writeFile(site.folder() + u"en.vtt"_qs, webVttSubtitle(u"Hello from the loopback site"_qs));
        const QJsonArray formats{format(u"18"_qs, u"mp4"_qs, u"avc1.42001E"_qs, u"mp4a.40.2"_qs),
                                 format(u"137"_qs, u"mp4"_qs, u"avc1.640028"_qs, u"none"_qs),
                                 format(u"140"_qs, u"m4a"_qs, u"none"_qs, u"mp4a.40.2"_qs)};
        site.setVideo(kSignedInVideo, {{u"title"_qs, u"Title"_qs},
                                       {u"requireCookie"_qs, u"SID=letmein"_qs},
                                       {u"formats"_qs, formats}});
        site.setVideo(kOpenVideo, {{u"title"_qs, u"Title"_qs},
                                   {u"formats"_qs, formats},
                                   {u"subtitles"_qs, QJsonObject{{u"en"_qs, site.folder() + u"en.vtt"_qs}}}});
        // Both addresses go to the loopback site, so every request stays on this machine.
        sites.watchBase = site.base();
        sites.imageBase = site.base();
    }

    // Runs one analysis and waits for OnFinished; on a timeout the failed expectation is recorded
    // and an empty outcome is returned, so the caller's checks still run.
    AnalysisOutcome analyse(const QString &videoId, const DownloadOptions &options)
    {
        Analysis analysis(world.folders(), sites);
        // Texts are their own keys, so outcomes do not depend on a language file.
        analysis.Text = [](const QString &key) { return key; };
        analysis.ExtractorPath = [this] { return world.places().extractorPath; };
        analysis.Options = options;
        std::optional<AnalysisOutcome> outcome;
        analysis.OnFinished = [&](Analysis *, const AnalysisOutcome &ended) { outcome = ended; };
        analysis.Start({VideoRef::kMainService, videoId});
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, kRunLimitMs));
        return outcome.value_or(AnalysisOutcome());
    }

    // The job is a fixture member, so a test can read its final path, subtitles and failure output
    // after this returns. The watch address is set to the loopback site's link for the video.
    DownloadOutcome download(const QString &videoId, const QString &fileName, const QString &video,
                             const QString &audio, const DownloadOptions &options)
    {
        DownloadJobRequest request{fileName, world.downloadFolder(), u"YT"_qs, u"Title"_qs, videoId, audio, video, {},
                                   options};
        DownloadJobPlaces places = world.places(videoId);
        places.watchAddress = watchUrl(sites, videoId);
        job.start(request, places);
        EXPECT_TRUE(waitUntil([this] { return job.state() == DownloadJobState::Ended; }, kRunLimitMs));
        return job.outcome();
    }

    // The arguments of each extractor run, as the launcher recorded them.
    QList<QStringList> runs() const
    {
        QList<QStringList> found;
        // Each --- run marker opens a new argument list and the following lines fill it; lines
        // before the first marker are dropped.
        for (const QString &line : QString::fromUtf8(readFile(argumentLog)).split(u'\n', Qt::SkipEmptyParts)) {
            if (line == u"--- run"_qs)
                found.append(QStringList());
            else if (!found.isEmpty())
                found.last().append(line);
        }
        return found;
    }

    LoopbackSite site;
    DownloadWorld world;
    QString argumentLog = world.root() + u"arguments.log"_qs;
    QString home = world.root() + u"home"_qs;
    QString profile;
    SiteAddresses sites = SiteAddresses::standard();
    DownloadJob job;
};

TEST_F(SignedInSite, BotCheckUntilTheBrowserSignsInThenTheFormatsAndTheDownload)
{
    // Without a sign-in the site refuses the video. The diagnoser must then classify the errors as
    // a bot check, and the English texts must point to the menu item that fixes it.
    const AnalysisOutcome refused = analyse(kSignedInVideo, {});
    EXPECT_FALSE(refused.success);
    FailureDiagnoser diagnoser;
    std::optional<std::pair<Diagnosis, FixContext>> diagnosed;
    diagnoser.OnDiagnosed = [&](const Diagnosis &d, const FixContext &c) { diagnosed = std::make_pair(d, c); };
    diagnoser.diagnoseExtractorRun(refused.extractorErrors, refused.probedLink, {});
    ASSERT_TRUE(waitUntil([&] { return diagnosed.has_value(); }, kRunLimitMs));
    EXPECT_EQ(diagnosed->first.cause, FailureCause::BotCheck) << refused.extractorErrors.toStdString();
    LanguageTexts english;
    ASSERT_TRUE(english.load(QStringLiteral(VELLORA_APP_DIR "/Languages/English.txt")));
    EXPECT_TRUE(explainFailure(diagnosed->first, diagnosed->second, english)
                    .fix.contains(u"Download options > Sign in through a browser"_qs));

    // The choice goes through the settings file as the window stores it.
    const ConfigFile config(world.root() + u"data/Config.vlf"_qs);
    // The profile comes from the same detection the store checks against, and load must return it,
    // so the choice survives the settings file.
    DownloadOptions chosen;
    chosen.signIn = detectBrowserProfiles(home).value(0);
    chosen.speedLimitKiB = 4096;
    ASSERT_TRUE(DownloadOptionsStore(config, home).save(chosen));
    const DownloadOptions options = DownloadOptionsStore(config, home).load();
    ASSERT_TRUE(options.signIn);
    EXPECT_EQ(options.signIn->path, profile);

    // With the cookie, the probe lists formats and format 18 downloads to a non-empty file.
    const AnalysisOutcome listed = analyse(kSignedInVideo, options);
    ASSERT_TRUE(listed.success) << listed.extractorErrors.toStdString();
    EXPECT_FALSE(listed.rows.isEmpty());
    EXPECT_EQ(download(kSignedInVideo, u"Title.mp4"_qs, u"18"_qs, {}, options), DownloadOutcome::Done)
        << job.failureOutput().toStdString();
    EXPECT_GT(QFileInfo(world.downloadFolder() + u"Title.mp4"_qs).size(), 0);

    const QList<QStringList> recorded = runs();
    ASSERT_EQ(recorded.size(), 3); // the refused probe, the signed-in probe, the download
    const QString link = watchUrl(sites, kSignedInVideo);
    const QStringList signIn{u"--cookies-from-browser"_qs, u"firefox:"_qs + profile};
    // The refused first probe had no sign-in and still used the option that turns certificate
    // checks off; every signed-in run drops it.
    EXPECT_FALSE(recorded[0].contains(signIn[0]));
    EXPECT_TRUE(recorded[0].contains(u"--no-check-certificate"_qs));
    for (const QStringList &run : recorded.mid(1)) {
        EXPECT_EQ(run.count(signIn[0]), 1) << run.join(u' ').toStdString();
        EXPECT_FALSE(run.contains(u"--no-check-certificate"_qs));
        EXPECT_FALSE(run.contains(u"--no-check-certificates"_qs));
    }
    const QStringList &probe = recorded[1];
    const qsizetype probeLink = probe.indexOf(link);
    // As in the command-line tests, the sign-in directly precedes the link, and the probe's
    // options after the link remain.
    const QStringList probeEnd = signIn + QStringList{link, u"--youtube-skip-dash-manifest"_qs,
                                                      u"--youtube-skip-hls-manifest"_qs};
    EXPECT_EQ(probe.mid(probeLink - 2), probeEnd);
    const QStringList &fetch = recorded[2];
    // The stored 4096 KiB limit shows up as 4096K just before the sign-in.
    const QStringList fetchEnd = QStringList{u"--limit-rate"_qs, u"4096K"_qs} + signIn + QStringList{link};
    EXPECT_EQ(fetch.mid(fetch.indexOf(link) - 4), fetchEnd);
}

TEST_F(SignedInSite, SubtitlesGoBesideTheFileUnderItsFinalName)
{
    // With Title.mp4 already present, the download moves to Title (1).mp4. The subtitle then takes
    // that final name and comes out as srt from the site's vtt, while the earlier file stays as it
    // was.
    writeFile(world.downloadFolder() + u"Title.mp4"_qs, "an earlier download");
    DownloadOptions options;
    options.subtitleLanguages = u"en"_qs;
    ASSERT_EQ(download(kOpenVideo, u"Title.mp4"_qs, u"18"_qs, {}, options), DownloadOutcome::Done)
        << job.failureOutput().toStdString();
    EXPECT_EQ(job.finalPath(), world.downloadFolder() + u"Title (1).mp4"_qs);
    EXPECT_FALSE(job.subtitlesMissing());
    const QString subtitle = world.downloadFolder() + u"Title (1).en.srt"_qs;
    EXPECT_EQ(job.subtitlePaths(), QStringList{subtitle});
    EXPECT_TRUE(readFile(subtitle).contains("Hello from the loopback site"));
    EXPECT_EQ(readFile(world.downloadFolder() + u"Title.mp4"_qs), "an earlier download");
    // Run 0 is the download and run 1 is the subtitle run, which skips the media and converts the
    // subtitles.
    const QStringList arguments = runs().value(1);
    EXPECT_TRUE(arguments.contains(u"--skip-download"_qs) && arguments.contains(u"--convert-subs"_qs));
    EXPECT_EQ(arguments.mid(arguments.indexOf(u"--sub-langs"_qs), 2), (QStringList{u"--sub-langs"_qs, u"en"_qs}));
    // The cache folder must hold no files left by the subtitle run.
    EXPECT_TRUE(QDir(world.folders().cacheFolder).entryList(QDir::Files).isEmpty());
}

TEST_F(SignedInSite, EmbeddedSubtitlesBecomeAStreamOfTheMergedFile)
{
    DownloadOptions options;
    options.subtitleLanguages = u"en"_qs;
    options.embedSubtitles = true;
    // Formats 137 and 140 are merged, and with embedding the subtitle becomes a third stream
    // encoded as mov_text, so no separate subtitle file is left.
    ASSERT_EQ(download(kOpenVideo, u"Title.mp4"_qs, u"137"_qs, u"140"_qs, options), DownloadOutcome::Done)
        << job.failureOutput().toStdString();
    EXPECT_EQ(streamKinds(job.finalPath()), (QStringList{u"video"_qs, u"audio"_qs, u"subtitle"_qs}));
    EXPECT_TRUE(job.converterCommandLine().contains(u"-c:s mov_text"_qs));
    EXPECT_TRUE(job.subtitlePaths().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(world.downloadFolder() + u"Title.en.srt"_qs));
}

TEST_F(SignedInSite, FailedSubtitleRunLeavesTheVideoDone)
{
    QFile::remove(site.folder() + u"en.vtt"_qs); // the site now answers the subtitle with 404
    DownloadOptions options;
    options.subtitleLanguages = u"en,es"_qs;
    // A subtitle that cannot be fetched marks subtitles missing but leaves the outcome Done.
    // Nothing besides the video, hidden files included, remains in the download folder.
    ASSERT_EQ(download(kOpenVideo, u"Title.mp4"_qs, u"18"_qs, {}, options), DownloadOutcome::Done)
        << job.failureOutput().toStdString();
    EXPECT_TRUE(job.subtitlesMissing());
    EXPECT_GT(QFileInfo(job.finalPath()).size(), 0);
    EXPECT_EQ(QDir(world.downloadFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{u"Title.mp4"_qs});
}

} // namespace
