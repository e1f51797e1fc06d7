/*
 * Checks recognizePlaylistLink against a table of texts, each paired with the list id it should
 * yield or an empty id for no match. It then checks that a watch link carrying a list still
 * resolves through recognizeLink to its single video, and that a list link is not a video link.
 * Last, it runs the built tool's link command as a child process and compares its single output
 * line.
 */
#include "sources/LinkRecognition.h"
#include "sources/PlaylistLink.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

TEST(PlaylistLink, RecognisesTheListFormsAndNothingElse)
{
    // One id is shared by the first rows, so host, scheme case and surrounding whitespace vary
    // while the expected id stays the same.
    const QString id = u"PLrAXtmErZgOeiKm4sgNOknGvNjby9efdf"_qs;
    // The rows set the accepted shape. An id of 64 characters passes, 65 fails, one character
    // fails and two pass. list must be the first query key. A trailing &si=… or #fragment is
    // dropped. Percent escapes, ';', other hosts, other schemes and watch links give nothing.
    const struct {
        QString text;
        // The loop compares found.value_or(QString()), so an empty id here accepts either no value
        // or an empty one.
        QString id; // empty: no playlist link
    } cases[] = {
        {u"https://www.youtube.com/playlist?list="_qs + id, id},
        {u"https://youtube.com/playlist?list="_qs + id, id},
        {u"https://m.youtube.com/playlist?list="_qs + id, id},
        {u"  www.youtube.com/playlist?list="_qs + id + u"&si=abc123 \n"_qs, id},
        {u"HTTPS://WWW.YOUTUBE.COM/PLAYLIST?list=OLak5uy_n-AbC"_qs, u"OLak5uy_n-AbC"_qs},
        {u"https://www.youtube.com/playlist?list=ab#top"_qs, u"ab"_qs},
        {u"https://www.youtube.com/playlist?list="_qs + QString(64, u'x'), QString(64, u'x')},
        {u"https://www.youtube.com/playlist?list="_qs + QString(65, u'x'), QString()},
        {u"https://www.youtube.com/playlist?list=a"_qs, QString()},
        {u"https://www.youtube.com/playlist?list="_qs, QString()},
        {u"https://www.youtube.com/playlist?list=PL%20x"_qs, QString()},
        {u"https://www.youtube.com/playlist?list=PL;rm"_qs, QString()},
        {u"https://music.youtube.com/playlist?list=PLabc"_qs, QString()},
        {u"https://www.youtube.com.evil.example/playlist?list=PLabc"_qs, QString()},
        {u"https://www.youtube.com/watch?v=ABCDEFGHIJK&list=PLabc"_qs, QString()},
        {u"https://www.youtube.com/playlist?feature=share&list=PLabc"_qs, QString()},
        {u"ftp://www.youtube.com/playlist?list=PLabc"_qs, QString()},
    };
    for (const auto &c : cases) {
        const std::optional<QString> found = recognizePlaylistLink(c.text);
        // Streaming the text into the failure message makes a failing row name its input.
        EXPECT_EQ(found.value_or(QString()), c.id) << qPrintable(c.text);
    }
}

TEST(PlaylistLink, AWatchLinkWithAListStaysItsSingleVideo)
{
    const QString link = u"https://www.youtube.com/watch?v=ABCDEFGHIJK&list=PLrAXtmErZgOeiKm4sgNOknGvNjby9efdf"_qs;
    // The list parameter does not turn a watch link into a playlist link.
    EXPECT_FALSE(recognizePlaylistLink(link).has_value());
    const std::optional<VideoRef> ref = recognizeLink(link);
    ASSERT_TRUE(ref.has_value());
    // recognizeLink drops the list and keeps only the v= id under the main service tag.
    EXPECT_EQ(ref->tag, VideoRef::kMainService);
    EXPECT_EQ(ref->id, u"ABCDEFGHIJK"_qs);
    // And a list link is no video link.
    EXPECT_FALSE(recognizeLink(u"https://www.youtube.com/playlist?list=PLabcdef"_qs).has_value());
}

TEST(PlaylistLink, ToolPrintsTheTagTheIdAndTheCanonicalLink)
{
    const struct {
        QString text;
        QString line;
    } cases[] = {
        {u"m.youtube.com/playlist?list=PL_a-b&index=3"_qs, u"PL\tPL_a-b\thttps://www.youtube.com/playlist?list=PL_a-b"_qs},
        {u"https://www.youtube.com/watch?v=ABCDEFGHIJK&list=PLx"_qs,
         u"YT\tABCDEFGHIJK\thttps://www.youtube.com/watch?v=ABCDEFGHIJK"_qs},
        {u"https://www.youtube.com/playlist?list=P"_qs, u"none"_qs},
    };
    // Each row starts its own process; exit code 0 is expected even when the output is "none".
    for (const auto &c : cases) {
        QProcess tool;
        // VELLORA_TOOL is the path of the built command-line tool given at build time; "link" is
        // the command, and the text is its one argument.
        tool.start(QStringLiteral(VELLORA_TOOL), {QStringLiteral("link"), c.text});
        ASSERT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 0);
        // The output line is tag, id and canonical link, separated by tabs. For a list, the
        // canonical link uses the www host and drops extra keys such as index.
        EXPECT_EQ(QString::fromUtf8(tool.readAllStandardOutput()).trimmed(), c.line);
    }
}

} // namespace
