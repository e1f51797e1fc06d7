#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <cstdio>

// The reference side of the download benchmarks: wall-clock seconds that "curl -s", with the
// options given, takes to fetch the address into the target. A file of another size is reported.
inline double curlSeconds(const QString &url, const QString &target, qint64 expectedSize,
                          const QStringList &options = {})
{
    QElapsedTimer clock;
    clock.start();
    QProcess::execute(QStringLiteral("curl"), QStringList{QStringLiteral("-s")} + options
                                                  + QStringList{QStringLiteral("-o"), target, url});
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (QFile(target).size() != expectedSize)
        std::printf("curl: the download failed\n");
    return seconds;
}
