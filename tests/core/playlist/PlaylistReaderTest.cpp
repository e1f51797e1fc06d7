/*
 * Tests readPlaylist, which turns the extractor's flat JSON listing into a Playlist with an id, a
 * title and entries, and also the tool's "playlist" command that prints the same result. Entries
 * keep their order and duplicates, and entries with an unusable id are dropped. An odd title or
 * duration gives an empty title or -1. Input that is not an object with an entries array gives no
 * playlist at all.
 */
#include "playlist/PlaylistReader.h"

#include "support/TestFolders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

QByteArray fixture()
{
    return readFile(QStringLiteral(FIXTURES_DIR "/playlists/PLvelloraFixture01.json"));
}

TEST(PlaylistReader, ReadsTheExtractorsFlatListing)
{
    const std::optional<Playlist> playlist = readPlaylist(fixture());
    ASSERT_TRUE(playlist.has_value());
    EXPECT_EQ(playlist->id, u"PLvelloraFixture01"_qs);
    EXPECT_EQ(playlist->title, u"Road trips / 2024: \"best\" of"_qs);
    // Each entry is an id, a title and a duration, with -1 when the duration is unknown.
    const QList<PlaylistEntry> expected = {
        {u"TypicalVid1"_qs, u"Typical video one"_qs, 212},
        {u"TwAjWaBFosg"_qs, u"La Patagonia - Chile"_qs, 95},
        {u"failing0000"_qs, u"A video that went away"_qs, 61},
        // Private and deleted videos stay in the list; their download fails on its own.
        {u"PrivateVid1"_qs, u"[Private video]"_qs, -1},
        {u"DeletedVid1"_qs, u"[Deleted video]"_qs, -1},
        {u"TypicalVid1"_qs, u"Typical video one, again"_qs, 212},
    };
    EXPECT_EQ(playlist->entries, expected);
}

TEST(PlaylistReader, MissingOrOddFieldsAndInvalidIds)
{
    // The first four entries keep their ids while their odd fields are replaced. The rest are
    // dropped: no id, ids of 5 and 12 characters, ids holding "/", "." or a blank, a numeric id,
    // and items that are not objects.
    const QByteArray json = R"({"entries": [
        {"id": "ABCDEFGHIJK"},
        {"id": "ABCDEFGHIJ2", "title": null, "duration": "12"},
        {"id": "ABCDEFGHIJ3", "title": 7, "duration": -5},
        {"id": "ABCDEFGHIJ4", "title": "Fraction", "duration": 59.6},
        {"title": "no id", "duration": 3},
        {"id": "short", "title": "too short"},
        {"id": "ABCDEFGHIJKL", "title": "too long"},
        {"id": "../../etc/pa", "title": "a path"},
        {"id": "ABCDEFGHI J", "title": "a blank"},
        {"id": 12345678901},
        "not an object",
        null
    ]})";
    const std::optional<Playlist> playlist = readPlaylist(json);
    ASSERT_TRUE(playlist.has_value());
    // A listing without a top-level title or id still counts, and both fields come back empty.
    EXPECT_TRUE(playlist->title.isEmpty());
    EXPECT_TRUE(playlist->id.isEmpty());
    const QList<PlaylistEntry> expected = {
        {u"ABCDEFGHIJK"_qs, QString(), -1},
        {u"ABCDEFGHIJ2"_qs, QString(), -1},
        {u"ABCDEFGHIJ3"_qs, QString(), -1},
        {u"ABCDEFGHIJ4"_qs, u"Fraction"_qs, 60},
    };
    EXPECT_EQ(playlist->entries, expected);
}

TEST(PlaylistReader, RefusesWhatIsNoListing)
{
    const QByteArray whole = fixture();
    // Truncated JSON (half of the fixture, or all but its last two bytes), empty input, an array,
    // an object without entries, entries as an object, JSON null and the extractor's plain error
    // text all give no value.
    for (const QByteArray &text : {whole.left(whole.size() / 2), whole.left(whole.size() - 2), QByteArray(),
                                   QByteArray("[]"), QByteArray("{\"title\": \"x\"}"),
                                   QByteArray("{\"entries\": {}}"), QByteArray("null"),
                                   QByteArray("ERROR: [youtube:tab] PLx: The playlist does not exist.")})
        EXPECT_FALSE(readPlaylist(text).has_value()) << text.left(60).constData();
}

TEST(PlaylistReader, FiveThousandEntriesInOrder)
{
    QJsonArray entries;
    for (int i = 0; i < 5000; ++i) {
        // "Vid" plus eight zero-padded digits makes an 11-character id, e.g. "Vid00004999", so
        // every entry passes the id check.
        const QString id = u"Vid"_qs + QString::number(i).rightJustified(8, u'0');
        entries.append(QJsonObject{{u"_type"_qs, u"url"_qs}, {u"id"_qs, id}, {u"title"_qs, u"Title "_qs + QString::number(i)},
                                   {u"duration"_qs, i}});
    }
    const QByteArray json = QJsonDocument(QJsonObject{{u"title"_qs, u"Big"_qs}, {u"entries"_qs, entries}}).toJson(QJsonDocument::Compact);
    const std::optional<Playlist> playlist = readPlaylist(json);
    ASSERT_TRUE(playlist.has_value());
    ASSERT_EQ(playlist->entries.size(), 5000);
    EXPECT_EQ(playlist->entries.at(4999), (PlaylistEntry{u"Vid00004999"_qs, u"Title 4999"_qs, 4999}));
    // A duration of 0 stays 0 instead of being treated as unknown.
    EXPECT_EQ(playlist->entries.at(0).duration, 0);
}

TEST(PlaylistReader, ToolPrintsTitleThenOneLinePerEntry)
{
    QProcess tool;
    tool.start(QStringLiteral(VELLORA_TOOL), {QStringLiteral("playlist")});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write(fixture());
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Seven lines are the title plus six entries, each written as id, tab, title, tab, duration.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.at(0), u"Road trips / 2024: \"best\" of"_qs);
    EXPECT_EQ(lines.at(1), u"TypicalVid1\tTypical video one\t212"_qs);
    EXPECT_EQ(lines.at(4), u"PrivateVid1\t[Private video]\t-1"_qs);

    QProcess broken;
    broken.start(QStringLiteral(VELLORA_TOOL), {QStringLiteral("playlist")});
    ASSERT_TRUE(broken.waitForStarted());
    // The first 100 bytes of the fixture are cut off mid-listing, so the tool must exit with 1.
    broken.write(fixture().left(100));
    broken.closeWriteChannel();
    ASSERT_TRUE(broken.waitForFinished(30000));
    EXPECT_EQ(broken.exitCode(), 1);
}

} // namespace
