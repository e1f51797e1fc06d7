/*
 * Kills a separate writer program, STORE_WRITER, at random moments while it rewrites the history
 * and config files. After each kill, every file must hold either its whole old content or its
 * whole new content, never a mix. The writer is started with a mode and paths, and each test lists
 * the exact contents it accepts. Fixed seeds make the kill times the same on every run.
 */
#include "history/HistoryStore.h"
#include "settings/ConfigFile.h"
#include "support/TestFolders.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// A writer killed at any moment leaves each file whole: the old content or the new one.
TEST(CrashSafety, KilledWriterLeavesWholeFiles)
{
    TestFolders world;
    const QString historyPath = world.root() + u"Historial.vlf"_qs;
    const QString configPath = world.root() + u"Config.vlf"_qs;
    HistoryStore history(historyPath);
    history.AgregarEnHistorial(u"aaaaaaaaaaa"_qs, u"Title A"_qs);
    history.AgregarEnHistorial(u"bbbbbbbbbbb"_qs, u"Title B"_qs);
    const ConfigFile config(configPath);
    // A 4000-character value gives the config file a starting content. The writer replaces it with
    // 6000 'b' characters.
    config.EscribirArchivoConfig(u"Value"_qs, QString(4000, u'a'));

    // These two orderings are the only accepted history contents: the file as set up, or the file
    // as the writer leaves it.
    const QByteArray orderAB = "\xEF\xBB\xBF" "aaaaaaaaaaa>Title A\r\nbbbbbbbbbbb>Title B\r\n";
    const QByteArray orderBA = "\xEF\xBB\xBF" "bbbbbbbbbbb>Title B\r\naaaaaaaaaaa>Title A\r\n";
    // The fixed seed 7 keeps all 40 kill delays, each between 5 and 64 ms, the same from run to
    // run.
    QRandomGenerator random(7);
    for (int round = 0; round < 40; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(STORE_WRITER), {historyPath, configPath});
        ASSERT_TRUE(writer.waitForStarted());
        QThread::msleep(5 + random.bounded(60));
        writer.kill();
        // Waiting for the killed process before reading ensures it writes nothing more into the
        // files.
        writer.waitForFinished();

        const QByteArray historyBytes = readFile(historyPath);
        EXPECT_TRUE(historyBytes == orderAB || historyBytes == orderBA) << round << ": " << historyBytes.left(80).constData();
        // The value is read back through ConfigFile, so only a whole 4000 'a' or 6000 'b' value
        // passes. A torn write shows up as another length.
        const QString value = config.LeerArchivoConfig(u"Value"_qs);
        EXPECT_TRUE(value == QString(4000, u'a') || value == QString(6000, u'b')) << round << ": " << value.size();
    }
}

// Kills the writer started with these arguments at forty random moments; after each kill the
// history file must be one of the allowed contents.
void killRepeatedly(const QStringList &arguments, const QString &historyPath, const QList<QByteArray> &allowed)
{
    QRandomGenerator random(11);
    for (int round = 0; round < 40; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(STORE_WRITER), arguments);
        ASSERT_TRUE(writer.waitForStarted());
        QThread::msleep(5 + random.bounded(60));
        writer.kill();
        writer.waitForFinished();
        const QByteArray historyBytes = readFile(historyPath);
        EXPECT_TRUE(allowed.contains(historyBytes)) << round << ": " << historyBytes.left(80).constData();
    }
}

// Builds history file bytes: the same three-byte prefix as the expected contents above, then each
// line in UTF-8 ending in CR LF.
QByteArray historyOf(const QStringList &lines)
{
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

TEST(CrashSafety, KilledImportLeavesTheOldOrTheNewHistory)
{
    TestFolders world;
    const QString historyPath = world.root() + u"Historial.vlf"_qs;
    const QByteArray small = historyOf({u"aaaaaaaaaaa>Title A"_qs});
    QStringList many;
    // 2000 long lines make the large file big enough that a kill can land in the middle of its
    // write.
    for (int i = 0; i < 2000; ++i)
        many.append(QStringLiteral("id%1>A rather long title number %1 for a larger file").arg(i));
    const QByteArray large = historyOf(many);
    writeFile(world.root() + u"small.vlhist"_qs, small);
    writeFile(world.root() + u"large.vlhist"_qs, large);
    writeFile(historyPath, small);
    // The history starts as the small file, and after any kill it must be exactly the small or the
    // large file.
    killRepeatedly({u"import"_qs, historyPath, world.root() + u"small.vlhist"_qs, world.root() + u"large.vlhist"_qs},
                   historyPath, {small, large});
}

TEST(CrashSafety, KilledCleanLeavesTheOldOrTheNewHistory)
{
    TestFolders world;
    // The path comes from a store on the test folders, so the clean command, given only the root,
    // works on the same file.
    const QString historyPath = HistoryStore(world.folders()).path();
    const QByteArray before = historyOf({u"id1>One"_qs, u"id2>Two"_qs, u"id3>Three"_qs, u"id4>Four"_qs, u"id5>Five"_qs});
    // Only id1 and id4 survive the clean; the writer decides which lines go.
    const QByteArray after = historyOf({u"id1>One"_qs, u"id4>Four"_qs});
    writeFile(world.root() + u"five.vlhist"_qs, before);
    writeFile(historyPath, before);
    killRepeatedly({u"clean"_qs, world.root(), world.root() + u"five.vlhist"_qs}, historyPath, {before, after});
}

} // namespace
