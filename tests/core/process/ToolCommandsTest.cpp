/*
 * Pins the exact command lines ToolCommands builds for the extractor and the converter, and shows
 * that extractor options replace or append only their own parts. Then a recording shell script
 * stands in for the program, to show that video ids and paths full of quotes, spaces and
 * backslashes each arrive as exactly one argument. The two program paths are only text in the
 * expected strings and are never run.
 */
#include "process/ToolCommands.h"

#include "process/CommandLineSplit.h"
#include "process/ConsoleRuns.h"
#include "support/TestFolders.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Used only inside expected strings; no program at these paths is run.
const QString kExtractor = u"/opt/vellora/veraved.e32"_qs;
const QString kConverter = u"/opt/vellora/zedida.d32"_qs;

TEST(ToolCommands, ExactCommandLines)
{
    // watchUrl puts the id after the standard site's watch address.
    const QString url = watchUrl(SiteAddresses::standard(), u"ABCDEFGHIJK"_qs);
    EXPECT_EQ(url, u"https://www.youtube.com/watch?v=ABCDEFGHIJK"_qs);
    // The program path is quoted and the URL is not, so the URL must never hold a space or a
    // quote.
    EXPECT_EQ(probeCommandLine(kExtractor, url),
              u"\"/opt/vellora/veraved.e32\" --no-cache-dir --no-warnings --no-progress --quiet --list-formats "
              "https://www.youtube.com/watch?v=ABCDEFGHIJK --youtube-skip-dash-manifest --youtube-skip-hls-manifest "
              "--no-check-certificate"_qs);
    // The output template sits in the given folder with the fixed media-019 prefix, and keeps the
    // extractor's own %(format_id)s and %(ext)s placeholders.
    EXPECT_EQ(downloadCommandLine(kExtractor, u"137,140"_qs, u"/home/u/.cache/VelloraCache/"_qs, url),
              u"\"/opt/vellora/veraved.e32\" --no-part --no-cache-dir --no-warnings --no-check-certificates --newline "
              "--no-playlist -f 137,140 -o \"/home/u/.cache/VelloraCache/media-019.f%(format_id)s.%(ext)s\" "
              "https://www.youtube.com/watch?v=ABCDEFGHIJK"_qs);

    const QString in = u"/c/media-019.mp4"_qs;
    const QString out = u"/d/My Song.mp3"_qs;
    // Rewrapping copies the streams with -c copy and no re-encoding.
    EXPECT_EQ(rewrapCommandLine(kConverter, in, u"/d/a.m4a"_qs),
              u"\"/opt/vellora/zedida.d32\" -i \"/c/media-019.mp4\" -c copy \"/d/a.m4a\""_qs);
    EXPECT_EQ(mp3CommandLine(kConverter, in, u"192k"_qs, out),
              u"\"/opt/vellora/zedida.d32\" -i \"/c/media-019.mp4\" -vn -ar 44100 -ac 2 -ab 192k -acodec libmp3lame "
              "\"/d/My Song.mp3\""_qs);
    EXPECT_EQ(oggCommandLine(kConverter, in, u"6"_qs, u"/d/a.ogg"_qs),
              u"\"/opt/vellora/zedida.d32\" -i \"/c/media-019.mp4\" -vn -aq 6 -acodec libvorbis \"/d/a.ogg\""_qs);
    // With s16 the line gets -sample_fmt s16; with s32 the option is left out entirely.
    EXPECT_EQ(flacCommandLine(kConverter, in, u"s16"_qs, u"/d/a.flac"_qs),
              u"\"/opt/vellora/zedida.d32\" -i \"/c/media-019.mp4\" -vn -sample_fmt s16 -acodec flac \"/d/a.flac\""_qs);
    EXPECT_EQ(flacCommandLine(kConverter, in, u"s32"_qs, u"/d/a.flac"_qs),
              u"\"/opt/vellora/zedida.d32\" -i \"/c/media-019.mp4\" -vn -acodec flac \"/d/a.flac\""_qs);
    // The webm/mkv merge adds -strict experimental, while the mp4/m4a merge below does not.
    EXPECT_EQ(mergeCommandLine(kConverter, u"/c/v.webm"_qs, u"/c/a.webm"_qs, u"/d/x.mkv"_qs),
              u"\"/opt/vellora/zedida.d32\" -i \"/c/v.webm\" -i \"/c/a.webm\" -c copy -strict experimental \"/d/x.mkv\""_qs);
    EXPECT_EQ(mergeCommandLine(kConverter, u"/c/v.mp4"_qs, u"/c/a.m4a"_qs, u"/d/x.mp4"_qs),
              u"\"/opt/vellora/zedida.d32\" -i \"/c/v.mp4\" -i \"/c/a.m4a\" -c copy \"/d/x.mp4\""_qs);
}

// A current extractor gets the manifest skip it asks for instead of the options it deprecated, and
// node only when it is told; the rest of each line stays as it is.
TEST(ToolCommands, ExtractorOptionsChangeOnlyTheirParts)
{
    const QString url = watchUrl(SiteAddresses::standard(), u"ABCDEFGHIJK"_qs);
    // skipManifestsByExtractorArgs replaces the two --youtube-skip-* options with one
    // --extractor-args at the same place, and everything around it stays the same.
    EXPECT_EQ(probeCommandLine(kExtractor, url, {.skipManifestsByExtractorArgs = true}),
              u"\"/opt/vellora/veraved.e32\" --no-cache-dir --no-warnings --no-progress --quiet --list-formats "
              "https://www.youtube.com/watch?v=ABCDEFGHIJK --extractor-args youtube:skip=dash,hls "
              "--no-check-certificate"_qs);
    // useNodeRuntime appends --js-runtimes node after everything else.
    EXPECT_EQ(probeCommandLine(kExtractor, url, {.skipManifestsByExtractorArgs = true, .useNodeRuntime = true}),
              u"\"/opt/vellora/veraved.e32\" --no-cache-dir --no-warnings --no-progress --quiet --list-formats "
              "https://www.youtube.com/watch?v=ABCDEFGHIJK --extractor-args youtube:skip=dash,hls "
              "--no-check-certificate --js-runtimes node"_qs);
    // The download line takes the same suffix after the URL.
    EXPECT_EQ(downloadCommandLine(kExtractor, u"137,140"_qs, u"/c/"_qs, url, {.useNodeRuntime = true}),
              u"\"/opt/vellora/veraved.e32\" --no-part --no-cache-dir --no-warnings --no-check-certificates --newline "
              "--no-playlist -f 137,140 -o \"/c/media-019.f%(format_id)s.%(ext)s\" "
              "https://www.youtube.com/watch?v=ABCDEFGHIJK --js-runtimes node"_qs);
}

// Whatever a video id or a file name holds, it reaches the program as the one argument it is.
TEST(ToolCommands, HostileTextStaysOneArgument)
{
    TestFolders world;
    const QString recorder = world.root() + u"record.sh"_qs;
    const QString record = world.root() + u"argv.txt"_qs;
    // The script writes each argument it gets on its own line to argv.txt beside itself,
    // overwriting the file each run.
    writeFile(recorder, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argv.txt\"\n");
    // The script needs owner execute permission, or the run fails before anything is recorded.
    QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Ids with option-like text, quotes, backslashes, shell metacharacters, an ampersand and a
    // non-ASCII letter.
    for (const QString &id : {u"--exec rm"_qs, u"a b\"c"_qs, u"x\\\"y"_qs, u"'; ls #"_qs, u"ABC&x=1"_qs, u"é\\"_qs}) {
        SCOPED_TRACE(qPrintable(id));
        const QString url = watchUrl(SiteAddresses::standard(), id);
        EjecutarConsola(probeCommandLine(recorder, url));
        const QStringList argv = QString::fromUtf8(readFile(record)).split(u'\n', Qt::SkipEmptyParts);
        // The probe line passes 9 arguments after the program, with the URL sixth at index 5; any
        // split or merged argument changes this count.
        ASSERT_EQ(argv.size(), 9);
        EXPECT_EQ(argv.at(5), url);
        EXPECT_TRUE(url.startsWith(u"https://www.youtube.com/watch?v="_qs));
        // watchUrl must encode spaces, quotes and backslashes so none reach the unquoted URL.
        EXPECT_FALSE(url.contains(u' ') || url.contains(u'"') || url.contains(u'\\'));
    }

    // The path holds quotes and an inner backslash and ends with a backslash, which sits right
    // before a closing quote once the path is quoted.
    const QString strangePath = world.root() + u"dir \"quoted\" \\ end\\"_qs;
    EjecutarAplicacion(mergeCommandLine(recorder, strangePath + u"v"_qs, strangePath + u"a"_qs, strangePath));
    const QStringList argv = QString::fromUtf8(readFile(record)).split(u'\n', Qt::SkipEmptyParts);
    // Exactly seven arguments: these names are not webm, so no -strict experimental is added.
    EXPECT_EQ(argv, (QStringList{u"-i"_qs, strangePath + u"v"_qs, u"-i"_qs, strangePath + u"a"_qs, u"-c"_qs,
                                 u"copy"_qs, strangePath}));
}

} // namespace
