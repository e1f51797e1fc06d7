// Rewrites a history file and a configuration file in a loop until it is killed. Every state
// it writes is one of two known contents, so whatever remains after a kill can be checked.
#include "history/HistoryStore.h"
#include "settings/ConfigFile.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    HistoryStore history(QString::fromLocal8Bit(argv[1]));
    const ConfigFile config(QString::fromLocal8Bit(argv[2]));
    const QString longA = QString(4000, u'a');
    const QString longB = QString(6000, u'b');
    for (long i = 0;; ++i) {
        history.AgregarEnHistorial(i % 2 ? QStringLiteral("aaaaaaaaaaa") : QStringLiteral("bbbbbbbbbbb"),
                                   i % 2 ? QStringLiteral("Title A") : QStringLiteral("Title B"));
        config.EscribirArchivoConfig(QStringLiteral("Value"), i % 2 ? longA : longB);
    }
}
