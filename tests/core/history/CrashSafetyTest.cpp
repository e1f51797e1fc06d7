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
    config.EscribirArchivoConfig(u"Value"_qs, QString(4000, u'a'));

    const QByteArray orderAB = "\xEF\xBB\xBF" "aaaaaaaaaaa>Title A\r\nbbbbbbbbbbb>Title B\r\n";
    const QByteArray orderBA = "\xEF\xBB\xBF" "bbbbbbbbbbb>Title B\r\naaaaaaaaaaa>Title A\r\n";
    QRandomGenerator random(7);
    for (int round = 0; round < 40; ++round) {
        QProcess writer;
        writer.start(QStringLiteral(STORE_WRITER), {historyPath, configPath});
        ASSERT_TRUE(writer.waitForStarted());
        QThread::msleep(5 + random.bounded(60));
        writer.kill();
        writer.waitForFinished();

        const QByteArray historyBytes = readFile(historyPath);
        EXPECT_TRUE(historyBytes == orderAB || historyBytes == orderBA) << round << ": " << historyBytes.left(80).constData();
        const QString value = config.LeerArchivoConfig(u"Value"_qs);
        EXPECT_TRUE(value == QString(4000, u'a') || value == QString(6000, u'b')) << round << ": " << value.size();
    }
}

} // namespace
