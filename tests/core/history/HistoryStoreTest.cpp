/*
 * Tests HistoryStore, the file of "id>title" lines kept newest first. Each test writes or reads
 * the file at store.path() directly and compares bytes, using textFileOf for the expected layout.
 * This pins down both what add, read, search and promote return and how they rewrite the file.
 * Reading keeps at most 30 entries and leaves the file in textFileOf's layout. Searching looks at
 * every line without changing the file. A missing file stays missing.
 */
#include "history/HistoryStore.h"

#include "support/TestFolders.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class History : public ::testing::Test {
protected:
    TestFolders world;
    HistoryStore store{world.folders()};
    QByteArray contents() const { return readFile(store.path()); }
};

TEST_F(History, AddCreatesThenMovesToTopWithTheOldTitle)
{
    store.AgregarEnHistorial(u"id1"_qs, u"One"_qs);
    // The first add creates the file.
    EXPECT_EQ(contents(), textFileOf({u"id1>One"_qs}));
    store.AgregarEnHistorial(u"id2"_qs, u"Two"_qs);
    store.AgregarEnHistorial(u"id3"_qs, u"Three"_qs);
    // Adding a known id again moves its line to the top but keeps the stored title "One".
    store.AgregarEnHistorial(u"id1"_qs, u"New title"_qs);
    EXPECT_EQ(contents(), textFileOf({u"id1>One"_qs, u"id3>Three"_qs, u"id2>Two"_qs}));
}

TEST_F(History, LimitAppliesWhenReadAndRepairsTheFile)
{
    // After 31 adds the file holds 31 CRLF-ended lines, so adding does not apply the 30 limit.
    for (int i = 1; i <= 31; ++i)
        store.AgregarEnHistorial(QStringLiteral("id%1").arg(i), QStringLiteral("T%1").arg(i));
    EXPECT_EQ(contents().count("\r\n"), 31);
    // Reading returns the 30 newest, id31 down to id2, and also cuts the file to 30 lines, so id1
    // is gone from disk.
    const QList<HistoryEntry> entries = store.read();
    ASSERT_EQ(entries.size(), 30);
    EXPECT_EQ(entries.first().id, u"id31"_qs);
    EXPECT_EQ(entries.last().id, u"id2"_qs);
    EXPECT_EQ(contents().count("\r\n"), 30);
}

TEST_F(History, ReadRepairsUnusableLines)
{
    // Each case gives the raw bytes, the entries read should return, and the bytes read should
    // leave behind. Lines with an empty id or an empty title stay in the file but yield no entry.
    // Only the first '>' splits a line. An invalid UTF-8 byte becomes U+FFFD in both the entry and
    // the rewritten file.
    const struct {
        const char *name;
        QByteArray file;
        QList<HistoryEntry> entries;
        QByteArray after;
    } cases[] = {
        {"three-line repair", "no marker here\n\nabc>Valid\n", {{u"abc"_qs, u"Valid"_qs}}, textFileOf({u"abc>Valid"_qs})},
        {"empty id or title stay but yield nothing", ">no id\nnotitle>\r\nx>y\r",
         {{u"x"_qs, u"y"_qs}}, textFileOf({u">no id"_qs, u"notitle>"_qs, u"x>y"_qs})},
        {"title with >", "id>a > b > c\n", {{u"id"_qs, u"a > b > c"_qs}}, textFileOf({u"id>a > b > c"_qs})},
        {"only blank lines", "\n \n", {}, textFileOf({QString(), u" "_qs})},
        {"no mark, CR line ends", "a>1\rb>2", {{u"a"_qs, u"1"_qs}, {u"b"_qs, u"2"_qs}}, textFileOf({u"a>1"_qs, u"b>2"_qs})},
        {"invalid bytes", "v>caf\xE9\n", {{u"v"_qs, u"caf\uFFFD"_qs}}, textFileOf({u"v>caf\uFFFD"_qs})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same file, so no case depends on an earlier one.
        writeFile(store.path(), c.file);
        EXPECT_EQ(store.read(), c.entries);
        EXPECT_EQ(contents(), c.after);
    }
}

TEST_F(History, MissingFileIsAnEmptyHistoryAndStaysMissing)
{
    // With no file, reading is empty, searching finds nothing, and promoting does not create the
    // file.
    EXPECT_TRUE(store.read().isEmpty());
    EXPECT_TRUE(store.search(u"x"_qs).isEmpty());
    store.promote(u"x"_qs);
    EXPECT_FALSE(QFileInfo::exists(store.path()));
}

TEST_F(History, PromoteMovesKnownIdsOnly)
{
    writeFile(store.path(), "a>A\nb>B\nc>C\n");
    // An unknown id leaves the bytes exactly as written, LF endings included, so nothing is
    // rewritten when nothing moves.
    store.promote(u"zzz"_qs);
    EXPECT_EQ(contents(), QByteArray("a>A\nb>B\nc>C\n")); // byte for byte unchanged
    store.promote(u"C"_qs);                                 // ids differ in letter case
    EXPECT_EQ(contents(), QByteArray("a>A\nb>B\nc>C\n"));
    // A known id moves to the top, and the whole file is rewritten in textFileOf's layout.
    store.promote(u"c"_qs);
    EXPECT_EQ(contents(), textFileOf({u"c>C"_qs, u"a>A"_qs, u"b>B"_qs}));
}

TEST_F(History, SearchByTextAndById)
{
    QStringList lines = {u"ABCDEFGHIJK>Été en Provence"_qs, u"abcdefghijk>Æsop fables"_qs, u"K1>Youtube tips"_qs};
    for (int i = 0; i < 35; ++i)
        lines << QStringLiteral("f%1>filler %1").arg(i);
    lines << u"deep>Late entry"_qs;
    writeFile(store.path(), textFileOf(lines));

    const auto ids = [this](const QString &text) {
        QStringList found;
        for (const HistoryEntry &entry : store.search(text))
            found << entry.id;
        return found;
    };
    // Matching folds accents and ignores case, so "ETE" finds the title "Été en Provence".
    EXPECT_EQ(ids(u"ETE"_qs), QStringList{u"ABCDEFGHIJK"_qs});
    // Æ folds to AE, so "ae" finds "Æsop fables".
    EXPECT_EQ(ids(u"ae"_qs), QStringList{u"abcdefghijk"_qs});
    // An empty search text finds nothing, not everything.
    EXPECT_EQ(ids(QString()), QStringList());
    EXPECT_EQ(ids(u"late"_qs), QStringList{u"deep"_qs}); // beyond the 30th line
    // A youtu.be address is matched by the id it carries. Only the lower-case id comes back, so
    // this match respects letter case.
    EXPECT_EQ(ids(u"https://youtu.be/abcdefghijk"_qs), QStringList{u"abcdefghijk"_qs});
    EXPECT_EQ(ids(u"https://www.youtube.com/watch?v=ZZZZZZZZZZZ"_qs), QStringList()); // not even in titles
    // Plain text still searches titles, so "youtube" finds "Youtube tips".
    EXPECT_EQ(ids(u"youtube"_qs), QStringList{u"K1"_qs});
    EXPECT_EQ(contents(), textFileOf(lines)); // nothing removed, no limit applied
}

TEST(FoldText, Table)
{
    // Accented Latin letters fold to their base letter. Æ and Œ become two letters.
    EXPECT_EQ(foldText(u"ÀÅÆÇÈÌÐÑÒØÙÝŸàåæçèìðñòøùýÿŒœŠšŽž"_qs), u"AAAECEIDNOOUYYaaaeceidnoouyyOEoeSsZz"_qs);
    // These characters have no folding and pass through unchanged.
    EXPECT_EQ(foldText(u"×Þßþ÷"_qs), u"×Þßþ÷"_qs);
}

} // namespace
