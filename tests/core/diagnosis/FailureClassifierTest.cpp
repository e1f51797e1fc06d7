/*
 * Checks the classifier that turns a failed run's console output, together with any HTTP or exit
 * status, into a Diagnosis: a FailureCause, a shortened last line and the status shown.
 * diagnoseFailure serves the general case, diagnoseConverterFailure falls back to the converter's
 * own cause, and diagnoseExtractorFailure also weighs the extractor's exit status. Samples are
 * held as literal text. One case runs the installed extractor through ConsoleCapture, and another
 * reads recorded runs from CORPUS_DIR when that folder exists. Causes are compared by their text
 * keys, which failureCauseKey and failureCauseFromKey map both ways.
 */
#include "diagnosis/FailureClassifier.h"

#include "process/ConsoleCapture.h"
#include "support/TestFolders.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// One sample: the text as printed, the cause it must give, and the HTTP status passed along, 0
// when the failure came with none.
struct WrittenFailure {
    const char *name;
    const char *output;
    FailureCause cause;
    int httpStatus = 0;
};

// Failures as the extractor, the converter and the HTTP getter print them, for causes that the
// loopback server cannot produce.
const WrittenFailure kWritten[] = {
    {"bot check",
     "[youtube] Extracting URL: https://www.youtube.com/watch?v=aqz-KE-bpKQ\n"
     "[youtube] aqz-KE-bpKQ: Downloading webpage\n"
     "[youtube] aqz-KE-bpKQ: Downloading tv client config\n"
     "[youtube] aqz-KE-bpKQ: Downloading tv player API JSON\n"
     "ERROR: [youtube] aqz-KE-bpKQ: Sign in to confirm you\xE2\x80\x99re not a bot. Use --cookies-from-browser or "
     "--cookies for the authentication. See  https://github.com/yt-dlp/yt-dlp/wiki/FAQ#how-do-i-pass-cookies-to-yt-dlp"
     "  for how to manually pass cookies. Also see  "
     "https://github.com/yt-dlp/yt-dlp/wiki/Extractors#exporting-youtube-cookies  for tips on effectively exporting "
     "YouTube cookies\n",
     FailureCause::BotCheck},
    {"age check",
     "[youtube] Extracting URL: https://www.youtube.com/watch?v=07FYdnEawAQ\n"
     "[youtube] 07FYdnEawAQ: Downloading webpage\n"
     "ERROR: [youtube] 07FYdnEawAQ: Sign in to confirm your age. This video may be inappropriate for some users. "
     "Use --cookies-from-browser or --cookies for the authentication. See  "
     "https://github.com/yt-dlp/yt-dlp/wiki/FAQ#how-do-i-pass-cookies-to-yt-dlp  for how to manually pass cookies.\n",
     FailureCause::AgeRestricted},
    {"private video",
     "[youtube] Extracting URL: https://www.youtube.com/watch?v=yBhMU0ljQ_Q\n"
     "ERROR: [youtube] yBhMU0ljQ_Q: Private video. Sign in if you've been granted access to this video. Use "
     "--cookies-from-browser or --cookies for the authentication.\n",
     FailureCause::Private},
    {"members-only video",
     "ERROR: [youtube] Tq92D6wQ1mg: Join this channel to get access to members-only content like this video, and "
     "other exclusive perks.\n",
     FailureCause::Private},
    {"login required",
     "ERROR: [vimeo] 12345: This video is only available for registered users\n", FailureCause::LoginRequired},
    {"browser profile gone",
     "Traceback (most recent call last):\n  File \"/usr/lib/python3/dist-packages/yt_dlp/cookies.py\", line 141, in "
     "_extract_firefox_cookies\n    raise FileNotFoundError(f'could not find firefox cookies database in "
     "{search_root}')\nFileNotFoundError: could not find firefox cookies database in /home/ana/.mozilla/firefox/gone\n",
     FailureCause::CookiesUnreadable},
    {"keyring cannot be opened, then the bot check",
     "ERROR: failed to read from keyring\n"
     "ERROR: [youtube] aqz-KE-bpKQ: Sign in to confirm you\xE2\x80\x99re not a bot. Use --cookies-from-browser\n",
     FailureCause::CookiesUnreadable},
    {"locked cookie database",
     "ERROR: Could not copy Chrome cookie database. See  https://github.com/yt-dlp/yt-dlp/issues/7271  for more info\n",
     FailureCause::CookiesUnreadable},
    {"video unavailable",
     "ERROR: [youtube] AAAAAAAAAAA: Video unavailable\n", FailureCause::Unavailable},
    {"blocked in the user's country",
     "ERROR: [youtube] 1c0hgYh8C_Q: Video unavailable. The uploader has not made this video available in your "
     "country\n",
     FailureCause::Unavailable},
    {"live event not started",
     "[youtube] Extracting URL: https://www.youtube.com/watch?v=jfKfPfyJRdk\n"
     "ERROR: [youtube] jfKfPfyJRdk: This live event will begin in 5 hours.\n",
     FailureCause::Unavailable},
    {"video removed by the uploader",
     "ERROR: [youtube] BaW_jenozKc: Video unavailable. This video has been removed by the uploader\n",
     FailureCause::NotFound},
    {"account terminated",
     "ERROR: [youtube] BaW_jenozKd: Video unavailable. This video is no longer available because the YouTube account "
     "associated with this video has been terminated.\n",
     FailureCause::NotFound},
    {"rate limited session",
     "ERROR: [youtube] aqz-KE-bpKQ: This content isn't available, try again later. The current session has been "
     "rate-limited by YouTube for up to an hour. It is recommended to use `-t sleep` to add a delay between video "
     "requests to avoid exceeding the rate limit.\n",
     FailureCause::RateLimited},
    {"extractor cannot read the page any more",
     "[youtube] Extracting URL: https://www.youtube.com/watch?v=aqz-KE-bpKQ\n"
     "[youtube] aqz-KE-bpKQ: Downloading webpage\n"
     "ERROR: [youtube] aqz-KE-bpKQ: Unable to extract uploader id; please report this issue on  "
     "https://github.com/yt-dlp/yt-dlp/issues?q= , filling out the appropriate issue template. Confirm you are on the "
     "latest version using  yt-dlp -U\n",
     FailureCause::ExtractorOutdated},
    {"old extractor's signature failure",
     "ERROR: Signature extraction failed: Traceback (most recent call last): ...; please report this issue on "
     "https://yt-dl.org/bug . Make sure you are using the latest version; see  https://yt-dl.org/update  on how to "
     "update.\n",
     FailureCause::ExtractorOutdated},
    {"signature warning before the generic format error",
     "[youtube] aqz-KE-bpKQ: Downloading player 9c6dfc4a\n"
     "WARNING: [youtube] aqz-KE-bpKQ: nsig extraction failed: You may experience throttling for some formats\n"
     "         n = 4gSsD3dQxwfD1o ; player = https://www.youtube.com/s/player/9c6dfc4a/player_ias.vflset/en_US/base.js\n"
     "ERROR: [youtube] aqz-KE-bpKQ: Requested format is not available. Use --list-formats for a list of available "
     "formats\n",
     FailureCause::ExtractorOutdated},
    {"JavaScript runtime warnings before the generic format error",
     "[youtube] Extracting URL: https://www.youtube.com/watch?v=aqz-KE-bpKQ\n"
     "WARNING: [youtube] No supported JavaScript runtime could be found. Only deno is enabled by default; to use "
     "another runtime add  --js-runtimes RUNTIME[:PATH]  to your command/config. YouTube extraction without a JS "
     "runtime has been deprecated, and some formats may be missing. See  https://github.com/yt-dlp/yt-dlp/wiki/EJS  for "
     "details on installing one\n"
     "[youtube] aqz-KE-bpKQ: Downloading webpage\n"
     "WARNING: [youtube] aqz-KE-bpKQ: n challenge solving failed: Some formats may be missing. Ensure you have a "
     "supported JavaScript runtime and challenge solver script distribution installed. Review any warnings presented "
     "before this message. For more details, refer to  https://github.com/yt-dlp/yt-dlp/wiki/EJS\n"
     "ERROR: [youtube] aqz-KE-bpKQ: Requested format is not available. Use --list-formats for a list of available "
     "formats\n",
     FailureCause::JsRuntimeMissing},
    {"warnings never outweigh a specific error",
     "WARNING: [youtube] No supported JavaScript runtime could be found.\n"
     "ERROR: [youtube] yBhMU0ljQ_Q: Private video. Sign in if you've been granted access to this video\n",
     FailureCause::Private},
    {"a warning alone decides nothing",
     "WARNING: [youtube] aqz-KE-bpKQ: nsig extraction failed: You may experience throttling for some formats\n"
     "ERROR: unable to download video data: <urlopen error [Errno 104] Connection reset by peer>\n",
     FailureCause::Offline},
    {"the appeal to report and update names no cause",
     "ERROR: [youtube] aqz-KE-bpKQ: Something unexpected happened; please report this issue on  "
     "https://github.com/yt-dlp/yt-dlp/issues?q= , filling out the appropriate issue template. Confirm you are on the "
     "latest version using  yt-dlp -U\n",
     FailureCause::Unknown},
    {"the error message on the line after ERROR",
     "[download]  16.7% of  585.94KiB at   32.70MiB/s ETA 00:00\n"
     "ERROR: \r[download] Got error: Downloaded 100000 bytes, expected 600000 bytes. Giving up after 10 retries\n",
     FailureCause::Offline},
    {"read timed out mid-way",
     "[download]  13.5% of ~ 111.91MiB at  459.81KiB/s ETA 03:33 (frag 190/1393)[download] Got error: "
     "HTTPSConnectionPool(host='rr4---sn-h5q7knez.googlevideo.com', port=443): Read timed out. (read timeout=20.0). "
     "Retrying (1/10)...\n"
     "ERROR: \r[download] Got error: HTTPSConnectionPool(host='rr4---sn-h5q7knez.googlevideo.com', port=443): Read "
     "timed out. (read timeout=20.0). Giving up after 10 retries\n",
     FailureCause::Offline},
    {"disk full while downloading",
     "[download] Destination: /home/ana/.cache/VelloraCache/media-019.f137.mp4\n"
     "[download]  31.0% of   10.00MiB at    1.00MiB/s ETA 00:07\n"
     "ERROR: unable to write data: [Errno 28] No space left on device\n",
     FailureCause::DiskFull},
    {"folder not writable",
     "[info] aqz-KE-bpKQ: Downloading 1 format(s): 18\n"
     "ERROR: unable to open for writing: [Errno 13] Permission denied: "
     "'/home/ana/.cache/VelloraCache/media-019.f18.mp4'\n",
     FailureCause::PermissionDenied},
    {"merge failed inside the extractor",
     "[Merger] Merging formats into \"Talk [_dLLIjKz9MY].mp4\"\n"
     "ERROR: Postprocessing:   Stream #1:0 -> #0:1 (copy)\n",
     FailureCause::ConverterFailed},
    {"converter output on a broken input",
     "ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024 the FFmpeg developers\n"
     "  built with gcc 12 (Debian 12.2.0-14)\n"
     "/home/ana/.cache/VelloraCache/Video.mp4: Invalid data found when processing input\n",
     FailureCause::ConverterFailed},
    {"converter on a full disk",
     "ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024 the FFmpeg developers\n"
     "Output #0, mp3, to '/media/usb/Song.mp3':\n"
     "av_interleaved_write_frame(): No space left on device\n"
     "Error writing trailer of /media/usb/Song.mp3: No space left on device\n"
     "Conversion failed!\n",
     FailureCause::DiskFull},
    {"getter: host not found", "Could not resolve host: media.vellora-test.invalid", FailureCause::Offline},
    {"getter: transfer cut short", "Transferred a partial file", FailureCause::Offline},
    {"direct download refused", "", FailureCause::Forbidden, 403},
    {"direct download missing", "", FailureCause::NotFound, 404},
    {"direct download rate limited", "", FailureCause::RateLimited, 429},
    {"direct download server error", "", FailureCause::Unknown, 500},
    {"direct download bad gateway", "", FailureCause::Unknown, 502},
    {"nothing printed at all", "", FailureCause::Unknown},
};

// The table fixes these precedences. A cookie-reading error wins over a bot check printed after
// it. Warnings about signatures or the JavaScript runtime turn the generic "Requested format is
// not available" error into ExtractorOutdated or JsRuntimeMissing. Those warnings never outweigh a
// specific error and decide nothing on their own. The request to report the issue and update names
// no cause by itself.
TEST(FailureClassifier, WrittenFailuresGiveTheirCause)
{
    // Statuses 403, 404 and 429 give Forbidden, NotFound and RateLimited with no output at all,
    // while 500, 502, and no output with no status stay Unknown. Converter lines about a full disk
    // give DiskFull rather than ConverterFailed, and a message placed after a carriage return
    // behind "ERROR: " is still read.
    for (const WrittenFailure &failure : kWritten) {
        SCOPED_TRACE(failure.name);
        // The sample bytes are decoded as UTF-8 before classifying, as the tools print them.
        const Diagnosis diagnosis = diagnoseFailure(QString::fromUtf8(failure.output), failure.httpStatus);
        // Keys are compared instead of enum values, so a mismatch prints as readable text.
        EXPECT_EQ(failureCauseKey(diagnosis.cause), failureCauseKey(failure.cause));
    }
}

TEST(FailureClassifier, LastLineIsTheErrorWithoutTheAppealShortened)
{
    const Diagnosis appealed = diagnoseFailure(
        u"[youtube] Extracting URL: https://www.youtube.com/watch?v=aqz-KE-bpKQ\n"
        "ERROR: [youtube] aqz-KE-bpKQ: Something unexpected happened; please report this issue on  "
        "https://github.com/yt-dlp/yt-dlp/issues?q= , filling out the appropriate issue template. Confirm you are on "
        "the latest version using  yt-dlp -U\n"_qs);
    // The last line is the ERROR line with its "ERROR: " prefix removed and everything from ";
    // please report" onward cut off.
    EXPECT_EQ(appealed.lastLine, u"[youtube] aqz-KE-bpKQ: Something unexpected happened"_qs);

    const Diagnosis wrapped = diagnoseFailure(u"ERROR: \r[download] Got error: gone. Giving up after 10 retries\n"_qs);
    // A carriage return right after "ERROR: " is dropped along with the prefix.
    EXPECT_EQ(wrapped.lastLine, u"[download] Got error: gone. Giving up after 10 retries"_qs);

    const Diagnosis plain = diagnoseFailure(u"first\nsecond line\n\n"_qs);
    // Trailing empty lines are passed over, and the last line with text is used.
    EXPECT_EQ(plain.lastLine, u"second line"_qs);

    const Diagnosis long_ = diagnoseFailure(u"ERROR: "_qs + QString(1000, u'x'));
    // A long message is cut to exactly kLastLineLimit characters.
    EXPECT_EQ(long_.lastLine.size(), kLastLineLimit);

    // With no output, the HTTP status stands in for the last line.
    EXPECT_EQ(diagnoseFailure(QString(), 500).lastLine, u"HTTP 500"_qs);
}

TEST(FailureClassifier, ConverterFailureWithoutOwnCauseIsTheConverters)
{
    // The converter path gives ConverterFailed unless the text names a cause of its own, such as
    // permission denied or a full disk; empty output and a crash message both fall back to it.
    EXPECT_EQ(diagnoseConverterFailure(QString()).cause, FailureCause::ConverterFailed);
    EXPECT_EQ(diagnoseConverterFailure(u"Segmentation fault"_qs).cause, FailureCause::ConverterFailed);
    EXPECT_EQ(diagnoseConverterFailure(u"out.mp3: Permission denied"_qs).cause, FailureCause::PermissionDenied);
    EXPECT_EQ(diagnoseConverterFailure(u"No space left on device"_qs).cause, FailureCause::DiskFull);
}

// An extractor older than the options it is given refuses its command line with exit status 2; the
// same words with any other status, or another usage error, are not that.
TEST(FailureClassifier, UnknownOptionNeedsTheUsageExitStatus)
{
    const QString refused = u"Usage: yt-dlp [OPTIONS] URL [URL...]\n\nyt-dlp: error: no such option: --js-runtimes\n"_qs;
    const Diagnosis unknown = diagnoseExtractorFailure(refused, 2);
    EXPECT_EQ(unknown.cause, FailureCause::UnknownOption);
    // The last line is the "no such option" line, not the usage line printed above it.
    EXPECT_EQ(unknown.lastLine, u"yt-dlp: error: no such option: --js-runtimes"_qs);
    // The same text with status 1 is not UnknownOption, nor is a different usage error with status
    // 2; an HTTP 403 line still gives Forbidden on the extractor path.
    EXPECT_NE(diagnoseExtractorFailure(refused, 1).cause, FailureCause::UnknownOption);
    EXPECT_NE(diagnoseExtractorFailure(u"yt-dlp: error: You must provide at least one URL.\n"_qs, 2).cause,
              FailureCause::UnknownOption);
    EXPECT_EQ(diagnoseExtractorFailure(u"ERROR: HTTP Error 403: Forbidden\n"_qs, 1).cause, FailureCause::Forbidden);

    // The extractor installed on this machine, asked with an option it may not know.
    ConsoleCapture run;
    bool ended = false;
    // ConsoleCapture reports its end through OnFinished, which sets ended; the wait polls for it
    // for up to sixty seconds.
    run.OnFinished = [&ended](ConsoleCapture *) { ended = true; };
    SKIP_OR_FAIL_UNLESS(run.Start(u"yt-dlp --no-such-option-at-all https://127.0.0.1:1/watch?v=x"_qs),
                        "yt-dlp is not installed");
    ASSERT_TRUE(waitUntil([&] { return ended; }, 60000));
    // Standard output and the tail of the error output are joined, so the refusal is found
    // whichever stream carries it.
    const QString output = QString::fromUtf8(run.Output() + run.ErrorTail());
    EXPECT_EQ(diagnoseExtractorFailure(output, run.ExitCode()).cause, FailureCause::UnknownOption) << qPrintable(output);
}

// Only an extractor that failed by its exit status without a word of reason has the status stand
// in for one; its last status line is no cause.
TEST(FailureClassifier, AnExtractorFailingByItsStatusAloneGivesNoLastLine)
{
    // statusShown is the exit status the Diagnosis keeps: the failing status when the output gives
    // no reason line, and 0 when a last line was found or the run exited 0. A download progress
    // line counts as no reason, so with status 1 it leaves no last line. A traceback's final line
    // or an ERROR line does count, even when the cause stays Unknown.
    const struct {
        QString output;
        int exitCode;
        QString lastLine;
        int statusShown;
    } cases[] = {
        {u"[download] Destination: Clip.f18.mp4\n[download]   3.2% of 1.94MiB at 52.49KiB/s ETA 00:36\n"_qs, 1, {}, 1},
        {QString(), 3, {}, 3},
        {u"[download] 100% of 1.94MiB in 00:00:01\n"_qs, 0, u"[download] 100% of 1.94MiB in 00:00:01"_qs, 0},
        {u"Traceback (most recent call last):\nKeyError: 'url'\n"_qs, 1, u"KeyError: 'url'"_qs, 0},
        {u"[youtube] x: Downloading webpage\nERROR: [youtube] x: The page said something odd\n"_qs, 1,
         u"[youtube] x: The page said something odd"_qs, 0},
    };
    for (const auto &c : cases) {
        const Diagnosis diagnosis = diagnoseExtractorFailure(c.output, c.exitCode);
        EXPECT_EQ(diagnosis.cause, FailureCause::Unknown) << qPrintable(c.output);
        EXPECT_EQ(diagnosis.lastLine, c.lastLine) << qPrintable(c.output);
        EXPECT_EQ(diagnosis.exitCode, c.statusShown) << qPrintable(c.output);
    }
}

TEST(FailureCause, KeysRoundTrip)
{
    // The sixteen listed keys each map to a cause and back to the same text; a key with a trailing
    // space maps to nothing, so keys are not trimmed.
    const QStringList keys = {u"offline"_qs, u"forbidden"_qs, u"not-found"_qs, u"rate-limited"_qs, u"bot-check"_qs,
                              u"age-restricted"_qs, u"private"_qs, u"unavailable"_qs, u"format-gone"_qs,
                              u"extractor-outdated"_qs, u"js-runtime-missing"_qs, u"unknown-option"_qs, u"disk-full"_qs,
                              u"permission-denied"_qs, u"converter-failed"_qs, u"unknown"_qs};
    for (const QString &key : keys) {
        const std::optional<FailureCause> cause = failureCauseFromKey(key);
        ASSERT_TRUE(cause.has_value()) << qPrintable(key);
        EXPECT_EQ(failureCauseKey(*cause), key);
    }
    EXPECT_FALSE(failureCauseFromKey(u"offline "_qs).has_value());
}

// Real runs of the extractor from other people's machines.
TEST(FailureClassifier, CorpusRunsGiveTheirCause)
{
    // CORPUS_DIR comes from the build. When the folder is absent the case is skipped, except with
    // CI set to true, where a missing corpus is a failure.
    const QString corpus = QStringLiteral(CORPUS_DIR);
    if (!QDir(corpus).exists()) {
        if (qEnvironmentVariable("CI") == u"true"_qs)
            FAIL() << "the corpus folder is missing: " << qPrintable(corpus);
        GTEST_SKIP() << "the corpus folder is absent: " << qPrintable(corpus);
    }
    const struct {
        const char *file;
        FailureCause cause;
    } runs[] = {
        {"progress-01.txt", FailureCause::Forbidden},
        {"progress-02.txt", FailureCause::FormatGone},
        {"progress-08.txt", FailureCause::ConverterFailed},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.file);
        // Each recorded run is read whole, must not be empty, and is classified as UTF-8 text with
        // no HTTP status.
        const QByteArray bytes = readFile(corpus + u'/' + QLatin1StringView(run.file));
        ASSERT_FALSE(bytes.isEmpty());
        EXPECT_EQ(failureCauseKey(diagnoseFailure(QString::fromUtf8(bytes)).cause), failureCauseKey(run.cause));
    }
}

} // namespace
