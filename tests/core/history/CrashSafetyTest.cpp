#include "history/HistoryStore.h"
#include "settings/ConfigFile.h"
#include "support/TestFolders.h"

#include <QProcess>
#include <QRandomGenerator>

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

} // namespace
