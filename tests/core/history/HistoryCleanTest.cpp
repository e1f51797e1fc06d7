/*
 * Tests cleanHistory, which rewrites the history from a table of rows: unticked rows are kept and
 * ticked rows lose their thumbnails. It also tests the guards that only plain ids name a thumbnail
 * file or enter a watch address. Each id has one thumbnail in each of two folders. The cleaned
 * file must equal what adding the kept rows one at a time produces. Hostile ids must delete
 * nothing, and the root's entries must not change.
 */
#include "history/HistoryClean.h"

#include "history/HistoryStore.h"
#include "history/ThumbnailFiles.h"
#include "process/CommandLineSplit.h"
#include "process/ToolCommands.h"
#include "sources/SiteAddresses.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

class HistoryCleaning : public ::testing::Test {
protected:
    TestFolders world;
    // Declared after world, so the folders are built before the store that uses them.
    HistoryStore store{world.folders()};

    QString thumb(const QString &id) const { return world.folders().thumbnailFolder + id + u".jpg"_qs; }
    QString appThumb(const QString &id) const { return world.folders().applicationThumbnailFolder + id + u".jpg"_qs; }
    // Writes a placeholder thumbnail for each id in both folders, so deletions can be seen
    // afterwards.
    void giveThumbnails(const QStringList &ids) const
    {
        for (const QString &id : ids) {
            writeFile(thumb(id), "jpeg");
            writeFile(appThumb(id), "jpeg");
        }
    }
};

TEST_F(HistoryCleaning, KeepsUntickedRowsInOrderAndDeletesTickedThumbnails)
{
    const QList<CleanRow> rows = {
        {u"id1"_qs, u"One"_qs, true},   {u"id2"_qs, u"Two"_qs, false},  {u"id3"_qs, u"Three"_qs, true},
        {u"id4"_qs, u"Four"_qs, false}, {u"id5"_qs, u"Five"_qs, true},
    };
    // In the file, id2's title has blanks around it, but the cleaned result reads plain "Two".
    writeFile(store.path(), textFileOf({u"id1>One"_qs, u"id2>  Two  "_qs, u"id3>Three"_qs, u"id4>Four"_qs, u"id5>Five"_qs}));
    giveThumbnails({u"id1"_qs, u"id2"_qs, u"id3"_qs, u"id4"_qs, u"id5"_qs});

    // id3 is the video on show. Because it is ticked, its line goes, but its thumbnails stay.
    ASSERT_TRUE(cleanHistory(world.folders(), rows, u"id3"_qs));
    EXPECT_EQ(readFile(store.path()), textFileOf({u"id2>Two"_qs, u"id4>Four"_qs}));
    for (const char *gone : {"id1", "id5"}) {
        EXPECT_FALSE(QFileInfo::exists(thumb(QString::fromLatin1(gone)))) << gone;
        EXPECT_FALSE(QFileInfo::exists(appThumb(QString::fromLatin1(gone)))) << gone;
    }
    // Kept rows keep their thumbnails, and so does the video on show although it was cleaned away.
    for (const char *kept : {"id2", "id3", "id4"}) {
        EXPECT_TRUE(QFileInfo::exists(thumb(QString::fromLatin1(kept)))) << kept;
        EXPECT_TRUE(QFileInfo::exists(appThumb(QString::fromLatin1(kept)))) << kept;
    }
}

// The kept lines are those that deleting the file and adding the unticked rows one by one from
// the last would give.
TEST_F(HistoryCleaning, GivesTheSameFileAsAddingOneByOne)
{
    // The tables cover a ticked last row, the same id twice with different titles, ids that differ
    // only in letter case, and a title that holds the '>' separator.
    const QList<QList<CleanRow>> tables = {
        {{u"a"_qs, u"A"_qs, false}, {u"b"_qs, u"B"_qs, false}, {u"c"_qs, u"C"_qs, true}},
        {{u"a"_qs, u"first A"_qs, false}, {u"b"_qs, u"B"_qs, true}, {u"a"_qs, u"second A"_qs, false}},
        {{u"Ab"_qs, u"upper"_qs, false}, {u"ab"_qs, u"lower"_qs, false}},
        {{u"x"_qs, u"title > with > marks"_qs, false}},
    };
    for (const QList<CleanRow> &rows : tables) {
        TestFolders oneByOne;
        HistoryStore reference(oneByOne.folders());
        // Builds the reference by walking the rows from last to first and adding only the unticked
        // ones.
        for (qsizetype i = rows.size() - 1; i >= 0; --i) {
            if (!rows.at(i).checked)
                reference.AgregarEnHistorial(rows.at(i).videoId, rows.at(i).title);
        }
        // The clean must replace stale content, whatever it held.
        writeFile(store.path(), "stale>content\r\n");
        ASSERT_TRUE(cleanHistory(world.folders(), rows, {}));
        EXPECT_EQ(readFile(store.path()), readFile(reference.path()));
    }
}

TEST_F(HistoryCleaning, CleaningEverythingDeletesTheFile)
{
    writeFile(store.path(), textFileOf({u"id1>One"_qs, u"id2>Two"_qs}));
    giveThumbnails({u"id1"_qs, u"id2"_qs});
    ASSERT_TRUE(cleanHistory(world.folders(), {{u"id1"_qs, u"One"_qs, true}, {u"id2"_qs, u"Two"_qs, true}}, {}));
    // With no row kept, the history file is removed instead of being left empty.
    EXPECT_FALSE(QFileInfo::exists(store.path()));
    EXPECT_FALSE(QFileInfo::exists(thumb(u"id1"_qs)));
    EXPECT_FALSE(QFileInfo::exists(appThumb(u"id2"_qs)));
}

// Ids come from imported files: one that would lead out of the thumbnail folders, or that holds
// anything but letters, digits, "-" and "_", deletes nothing at all.
TEST_F(HistoryCleaning, HostileIdsDeleteNothing)
{
    const QString outside = world.root() + u"x.jpg"_qs;
    const QString configOutside = world.folders().userDataFolder + u"x.jpg"_qs;
    writeFile(outside, "precious");
    writeFile(configOutside, "precious");
    // These files are named after the blank-holding id and the empty id. An id check that let
    // those ids through would delete them.
    writeFile(world.folders().thumbnailFolder + u"a b.jpg"_qs, "jpeg");
    writeFile(world.folders().thumbnailFolder + u".jpg"_qs, "jpeg");
    // The hostile ids climb out of the folders, give an absolute path, or hold a blank, a
    // backslash, or an option prefix with a NUL; the last is the empty id.
    const QStringList hostile = {u"../../x"_qs, u"../x"_qs, u"../../../x"_qs, u"/etc/passwd"_qs, u"a b"_qs,
                                 u"a/../x"_qs, u"..\\x"_qs, u"--help"_qs + u'\0', QString()};
    QList<CleanRow> rows;
    for (const QString &id : hostile)
        rows.append({id, u"Title"_qs, true});
    rows.append({u"kept"_qs, u"Kept"_qs, false});
    // The root's top-level listing, hidden entries included, must match after the clean.
    const QStringList before = QDir(world.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    ASSERT_TRUE(cleanHistory(world.folders(), rows, {}));
    EXPECT_EQ(readFile(outside), "precious");
    EXPECT_EQ(readFile(configOutside), "precious");
    EXPECT_TRUE(QFileInfo::exists(world.folders().thumbnailFolder + u"a b.jpg"_qs));
    EXPECT_TRUE(QFileInfo::exists(world.folders().thumbnailFolder + u".jpg"_qs));
    EXPECT_EQ(readFile(store.path()), textFileOf({u"kept>Kept"_qs}));
    EXPECT_EQ(QDir(world.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

TEST(ThumbnailFiles, OnlyPlainIdsNameAFile)
{
    // An id of letters, digits, '-' and '_' is joined to the folder with ".jpg".
    EXPECT_EQ(thumbnailFile(u"/t/"_qs, u"aB3-_xYz019"_qs), u"/t/aB3-_xYz019.jpg"_qs);
    for (const QString &id : {u"../x"_qs, u"a.b"_qs, u"a/b"_qs, u"é"_qs, u" a"_qs, QString()})
        EXPECT_TRUE(thumbnailFile(u"/t/"_qs, id).isEmpty()) << qPrintable(id);
    // An empty folder also yields no path.
    EXPECT_TRUE(thumbnailFile(QString(), u"abc"_qs).isEmpty());
}

// An id picked from an imported history reaches the extractor only inside the watch address:
// one argument that starts with the site's address, never an option of its own.
TEST(ImportedIds, StayInsideTheWatchAddressOfACommandLine)
{
    const SiteAddresses sites = SiteAddresses::standard();
    // The argument list for an ordinary id sets the count and position that every hostile id must
    // match.
    const QStringList plain = splitCommandLine(probeCommandLine(u"/x/veraved.e32"_qs, watchUrl(sites, u"abc"_qs)));
    for (const QString &id : {u"--exec=touch /tmp/x"_qs, u"a \"b\" --batch-file /etc/passwd"_qs, u"-o\t/tmp/y"_qs,
                              u"x\ny"_qs}) {
        const QStringList arguments = splitCommandLine(probeCommandLine(u"/x/veraved.e32"_qs, watchUrl(sites, id)));
        // An equal count shows that no hostile id split into extra arguments.
        ASSERT_EQ(arguments.size(), plain.size()) << qPrintable(id);
        const qsizetype at = plain.indexOf(watchUrl(sites, u"abc"_qs));
        ASSERT_GE(at, 0);
        EXPECT_TRUE(arguments.at(at).startsWith(sites.watchBase + u"/watch?v="_qs)) << qPrintable(arguments.at(at));
        // No blank remains inside the watch address argument, even for ids that contain one.
        EXPECT_FALSE(arguments.at(at).contains(u' '));
    }
}

} // namespace
