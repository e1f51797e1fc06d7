/*
 * Tests the history list's text helpers and the cleanup of unused thumbnail files. historyCaption
 * and displaySafeText are checked as plain functions on strings. The UnusedThumbnails fixture
 * builds a temporary folder set, writes a history file at HistoryStore's path, fills the thumbnail
 * folder, calls removeUnusedThumbnails and then checks what is left. The cleanup must leave the
 * history file byte for byte as it was, and it must delete nothing when the history cannot be
 * read.
 */
#include "history/HistoryList.h"

#include "history/HistoryStore.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

TEST(HistoryCaption, CutsLongTitlesAfterFiftyCharacters)
{
    // Every expected caption starts with one space. The boolean decides whether surrounding
    // whitespace is trimmed, as the two padded cases show.
    EXPECT_EQ(historyCaption(QString(50, u'a'), true), u' ' + QString(50, u'a'));
    // At 51 characters the text is cut to its first 50, then three dots are added.
    EXPECT_EQ(historyCaption(QString(51, u'a'), true), u' ' + QString(50, u'a') + u"..."_qs);
    EXPECT_EQ(historyCaption(u"  padded  "_qs, true), u" padded"_qs);
    EXPECT_EQ(historyCaption(u"  padded  "_qs, false), u"   padded  "_qs);
    // 49 letters, three spaces and "tail" make 56 characters. Cutting at 50 leaves one trailing
    // space, which is trimmed before the dots.
    EXPECT_EQ(historyCaption(QString(49, u'a') + u"   tail"_qs, true), u' ' + QString(49, u'a') + u"..."_qs);
}

TEST(HistoryDisplay, ControlAndDirectionCharactersShowAsSpaces)
{
    // Tab, escape, DEL and U+0085 each become one space. The printable rest of the escape sequence
    // stays.
    EXPECT_EQ(displaySafeText(u"a\tb\x1B[31mc\x7F\u0085d"_qs, 100), u"a b [31mc  d"_qs);
    EXPECT_EQ(displaySafeText(u"left\u202Eright\u2066x\u2069"_qs, 100), u"left right x "_qs);
    // The second argument caps the length: 1000 characters shrink to 10, followed by three dots.
    EXPECT_EQ(displaySafeText(QString(1000, u'z'), 10), QString(10, u'z') + u"..."_qs);
    EXPECT_EQ(displaySafeText(u"Été > ünïcode"_qs, 100), u"Été > ünïcode"_qs);
}

// thumbs() and a name are joined with no separator, so these checks rely on thumbnailFolder ending
// with one.
class UnusedThumbnails : public ::testing::Test {
protected:
    TestFolders world;
    HistoryStore store{world.folders()};
    QString thumbs() const { return world.folders().thumbnailFolder; }
    bool has(const QString &name) const { return QFileInfo::exists(thumbs() + name); }
};

TEST_F(UnusedThumbnails, OnlyFilesThatNoHistoryLineNamesGo)
{
    QStringList lines;
    // 32 numbered lines is more than the 30 that reading keeps. id31.jpg surviving therefore shows
    // that the cleanup looks at every line and does not cut the file.
    for (int i = 0; i < 32; ++i)
        lines.append(QStringLiteral("id%1>Title %1").arg(i));
    // One id has leading spaces and one line has no '>' at all, yet spaced.jpg and nomarker.jpg
    // are expected to stay.
    lines.append(u"  spaced>Title"_qs);
    lines.append(u"nomarker"_qs);
    writeFile(store.path(), lines.join(u"\r\n"_qs).toUtf8());
    // ID1.jpg differs from a listed id only in letter case and is kept. id3.extra.jpg is removed
    // even though id3 is listed.
    for (const QString &name : {u"ID1.jpg"_qs, u"id2.png"_qs, u"id31.jpg"_qs, u"spaced.jpg"_qs, u"nomarker.jpg"_qs,
                                u"orphan.jpg"_qs, u".hidden-orphan.jpg"_qs, u"id3.extra.jpg"_qs})
        writeFile(thumbs() + name, "jpeg");
    // A subfolder is expected to survive alongside the kept files.
    QDir().mkpath(thumbs() + u"sub"_qs);
    const QByteArray historyBefore = readFile(store.path());

    removeUnusedThumbnails(world.folders());

    for (const char *kept : {"ID1.jpg", "id2.png", "id31.jpg", "spaced.jpg", "nomarker.jpg", "sub"})
        EXPECT_TRUE(has(QString::fromLatin1(kept))) << kept;
    for (const char *gone : {"orphan.jpg", ".hidden-orphan.jpg", "id3.extra.jpg"})
        EXPECT_FALSE(has(QString::fromLatin1(gone))) << gone;
    EXPECT_EQ(readFile(store.path()), historyBefore);
}

TEST_F(UnusedThumbnails, NoHistoryRemovesTheWholeFolder)
{
    // The first pass has no history file at all, because the null array skips the write. The
    // second pass has a file of only whitespace.
    for (const QByteArray &history : {QByteArray(), QByteArray(" \r\n\t\n")}) {
        if (!history.isNull())
            writeFile(store.path(), history);
        writeFile(thumbs() + u"a.jpg"_qs, "jpeg");
        removeUnusedThumbnails(world.folders());
        // With nothing to keep, the thumbnail folder itself goes, not just its files.
        EXPECT_FALSE(QFileInfo::exists(thumbs()));
    }
}

TEST_F(UnusedThumbnails, UnreadableHistoryDeletesNothing)
{
    // A folder at the history file's path makes the history unreadable. Every thumbnail must then
    // stay, rather than the history being treated as empty.
    ASSERT_TRUE(QDir().mkpath(store.path()));
    writeFile(thumbs() + u"a.jpg"_qs, "jpeg");
    removeUnusedThumbnails(world.folders());
    EXPECT_TRUE(has(u"a.jpg"_qs));
}

} // namespace
