// Rewrites a history file and a configuration file in a loop until it is killed, saying
// "ready" just before the first write. Every state it writes is one of two known contents, so
// whatever remains after a kill can be checked.
// With --once it writes each file once and prints every failure with its reason instead.
#include "history/HistoryStore.h"
#include "settings/ConfigFile.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const bool once = argc == 4 && QByteArray(argv[1]) == "--once";
    if (argc != 3 && !once)
        return 2;
    HistoryStore history(QString::fromLocal8Bit(argv[once ? 2 : 1]));
    const ConfigFile config(QString::fromLocal8Bit(argv[once ? 3 : 2]));
    if (once) {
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
