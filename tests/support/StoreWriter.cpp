// Rewrites a history file and a configuration file in a loop until it is killed. Every state
// it writes is one of two known contents, so whatever remains after a kill can be checked.
//   store_writer HISTORY CONFIG        adds two entries in turn and rewrites a setting
//   store_writer import HISTORY A B    imports the files A and B in turn
//   store_writer clean ROOT A          imports A into the world under ROOT, then cleans its
//                                      second, third and fifth rows away
//   store_writer backup HISTORY TARGET backs the history up once; exit code 0 when it worked
#include "history/HistoryBackup.h"
#include "history/HistoryClean.h"
#include "history/HistoryStore.h"
#include "settings/ConfigFile.h"

#include <QCoreApplication>

namespace {

int addAndConfigure(const QString &historyPath, const QString &configPath)
{
    HistoryStore history(historyPath);
    const ConfigFile config(configPath);
    const QString longA = QString(4000, u'a');
    const QString longB = QString(6000, u'b');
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() == 2)
        return addAndConfigure(arguments.at(0), arguments.at(1));
    if (arguments.size() == 4 && arguments.at(0) == u"import")
        return importInTurn(arguments.at(1), arguments.at(2), arguments.at(3));
    if (arguments.size() == 3 && arguments.at(0) == u"backup")
        return backupHistory(HistoryStore(arguments.at(1)), arguments.at(2)) ? 0 : 1;
    if (arguments.size() == 3 && arguments.at(0) == u"clean")
        return importAndClean(arguments.at(1), arguments.at(2));
    return 2;
}
