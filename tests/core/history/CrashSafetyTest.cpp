#include "history/HistoryStore.h"
#include "settings/ConfigFile.h"
#include "support/TestFolders.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A writer killed at any moment leaves each file whole: the old content or the new one. Every
// round starts from the old content and kills the writer at a random moment after it began to
// write; rounds that still find the old content and rounds that find the new one must both
// occur, which shows that the kills fall around the rewrites, not only before or after them.
TEST(CrashSafety, KilledWriterLeavesWholeFiles)
{
    TestFolders world;
    const QString historyPath = world.root() + u"Historial.vlf"_qs;
    const QString configPath = world.root() + u"Config.vlf"_qs;
    const QByteArray oldHistory = "\xEF\xBB\xBF" "ccccccccccc>Title C\r\n";
    const QByteArray orderBC = "\xEF\xBB\xBF" "bbbbbbbbbbb>Title B\r\nccccccccccc>Title C\r\n";
    const QByteArray orderABC = "\xEF\xBB\xBF" "aaaaaaaaaaa>Title A\r\nbbbbbbbbbbb>Title B\r\nccccccccccc>Title C\r\n";
    const QByteArray orderBAC = "\xEF\xBB\xBF" "bbbbbbbbbbb>Title B\r\naaaaaaaaaaa>Title A\r\nccccccccccc>Title C\r\n";
    const ConfigFile config(configPath);
    const QString oldValue(5000, u'c');

    QRandomGenerator random(7);
    int foundOld = 0;
    int foundNew = 0;
    for (int round = 0; round < 60; ++round) {
        writeFile(historyPath, oldHistory);
        ASSERT_TRUE(config.EscribirArchivoConfig(u"Value"_qs, oldValue));
        QProcess writer;
        writer.start(QStringLiteral(STORE_WRITER), {historyPath, configPath});
        ASSERT_TRUE(writer.waitForReadyRead(20000)) << "the writer never began";
        // The moment of the kill is what the test varies: right away, or a little later.
        ::usleep(useconds_t(round % 3 == 0 ? 0 : random.bounded(20000)));
        writer.kill();
        writer.waitForFinished();

        const QByteArray historyBytes = readFile(historyPath);
        const bool historyOld = historyBytes == oldHistory;
        EXPECT_TRUE(historyOld || historyBytes == orderBC || historyBytes == orderABC || historyBytes == orderBAC)
            << round << ": " << historyBytes.left(80).constData();
        const QString value = config.LeerArchivoConfig(u"Value"_qs);
        const bool valueOld = value == oldValue;
        EXPECT_TRUE(valueOld || value == QString(4000, u'a') || value == QString(6000, u'b')) << round << ": " << value.size();
        (historyOld ? foundOld : foundNew) += 1;
        (valueOld ? foundOld : foundNew) += 1;
    }
    EXPECT_GT(foundOld, 0) << "no kill landed before a rewrite had finished";
    EXPECT_GT(foundNew, 0) << "no kill landed after a rewrite had finished";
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
    for (int i = 0; i < 2000; ++i)
        many.append(QStringLiteral("id%1>A rather long title number %1 for a larger file").arg(i));
    const QByteArray large = historyOf(many);
    writeFile(world.root() + u"small.vlhist"_qs, small);
    writeFile(world.root() + u"large.vlhist"_qs, large);
    writeFile(historyPath, small);
    killRepeatedly({u"import"_qs, historyPath, world.root() + u"small.vlhist"_qs, world.root() + u"large.vlhist"_qs},
                   historyPath, {small, large});
}

TEST(CrashSafety, KilledCleanLeavesTheOldOrTheNewHistory)
{
    TestFolders world;
    const QString historyPath = HistoryStore(world.folders()).path();
    const QByteArray before = historyOf({u"id1>One"_qs, u"id2>Two"_qs, u"id3>Three"_qs, u"id4>Four"_qs, u"id5>Five"_qs});
    const QByteArray after = historyOf({u"id1>One"_qs, u"id4>Four"_qs});
    writeFile(world.root() + u"five.vlhist"_qs, before);
    writeFile(historyPath, before);
    killRepeatedly({u"clean"_qs, world.root(), world.root() + u"five.vlhist"_qs}, historyPath, {before, after});
}

} // namespace
