// Rewrites a history file and a configuration file in a loop until it is killed. Every state
// it writes is one of two known contents, so whatever remains after a kill can be checked.
//   store_writer HISTORY CONFIG        adds two entries in turn and rewrites a setting, saying
//                                      "ready" just before its first write
//   store_writer once HISTORY CONFIG   writes each file once; prints every failure with its
//                                      reason, exit code 1 when there was one
//   store_writer import HISTORY A B    imports the files A and B in turn
//   store_writer clean ROOT A          imports A into the world under ROOT, then cleans its
//                                      second, third and fifth rows away
//   store_writer backup HISTORY TARGET backs the history up once; exit code 0 when it worked
//   store_writer queue FILE            saves a queue of 40 items through the queue's writer over
//                                      and over, one item failing or waiting again each time,
//                                      saying "ready" once the first state is on disk
#include "history/HistoryBackup.h"
#include "history/HistoryClean.h"
#include "history/HistoryStore.h"
#include "queue/QueueFile.h"
#include "queue/QueueWriter.h"
#include "settings/ConfigFile.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

int writeOnce(const QString &historyPath, const QString &configPath)
{
    HistoryStore history(historyPath);
    const ConfigFile config(configPath);
    int failures = 0;
    for (const WriteResult &result : {history.AgregarEnHistorial(QStringLiteral("ccccccccccc"), QStringLiteral("C")),
                                      config.EscribirArchivoConfig(QStringLiteral("Value"), QStringLiteral("c"))}) {
        if (!result) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(result.path), qPrintable(result.reason));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

int addAndConfigure(const QString &historyPath, const QString &configPath)
{
    HistoryStore history(historyPath);
    const ConfigFile config(configPath);
    const QString longA = QString(4000, u'a');
    const QString longB = QString(6000, u'b');
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (long i = 0;; ++i) {
        history.AgregarEnHistorial(i % 2 ? QStringLiteral("aaaaaaaaaaa") : QStringLiteral("bbbbbbbbbbb"),
                                   i % 2 ? QStringLiteral("Title A") : QStringLiteral("Title B"));
        config.EscribirArchivoConfig(QStringLiteral("Value"), i % 2 ? longA : longB);
    }
}

int importInTurn(const QString &historyPath, const QString &sourceA, const QString &sourceB)
{
    const HistoryStore history(historyPath);
    for (long i = 0;; ++i) {
        if (!importHistory(i % 2 ? sourceB : sourceA, history))
            return 3;
    }
}

int importAndClean(const QString &root, const QString &source)
{
    const AppFolders folders = AppFolders::formed(root + QStringLiteral("app"), root + QStringLiteral("tmp"),
                                                  root + QStringLiteral("cache"), root + QStringLiteral("config"),
                                                  root + QStringLiteral("Documents"));
    HistoryStore history(folders);
    for (;;) {
        if (!importHistory(source, history))
            return 3;
        QList<CleanRow> rows;
        for (const HistoryEntry &entry : history.read())
            rows.append({entry.id, entry.title, false});
        for (const int ticked : {1, 2, 4})
            rows[ticked].checked = true;
        cleanHistory(folders, rows, {});
    }
}

int saveQueueOverAndOver(const QString &path)
{
    QList<QueueItem> items;
    for (int i = 0; i < 40; ++i) {
        QueueItem item;
        item.itemId = QStringLiteral("%1").arg(i, 32, 16, QLatin1Char('0'));
        item.videoId = QStringLiteral("Video%1").arg(i, 6, 10, QLatin1Char('0'));
        item.title = QString(200, QChar(u'a' + i % 26));
        item.variantLabel = QStringLiteral(" MP4 720p HD");
        item.folder = QStringLiteral("/tmp/Downloads/");
        items.append(item);
    }
    QueueWriter writer(path);
    writer.save(items);
    writer.flush();
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (long i = 0;; ++i) {
        QueueItem &item = items[i % items.size()];
        const bool failed = item.state != QueueItemState::Failed;
        item.state = failed ? QueueItemState::Failed : QueueItemState::Waiting;
        item.cause = failed ? QStringLiteral("cause %1").arg(i) : QString();
        writer.save(items);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() == 2 && arguments.at(0) == u"queue")
        return saveQueueOverAndOver(arguments.at(1));
    if (arguments.size() == 2)
        return addAndConfigure(arguments.at(0), arguments.at(1));
    if (arguments.size() == 3 && arguments.at(0) == u"once")
        return writeOnce(arguments.at(1), arguments.at(2));
    if (arguments.size() == 4 && arguments.at(0) == u"import")
        return importInTurn(arguments.at(1), arguments.at(2), arguments.at(3));
    if (arguments.size() == 3 && arguments.at(0) == u"backup")
        return backupHistory(HistoryStore(arguments.at(1)), arguments.at(2)) ? 0 : 1;
    if (arguments.size() == 3 && arguments.at(0) == u"clean")
        return importAndClean(arguments.at(1), arguments.at(2));
    return 2;
}
