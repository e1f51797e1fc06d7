/*
 * Gives benchmarks a download window host whose folders all lie under one temporary folder, with
 * English texts and a fixed main window, plus a loop that polls a condition on a timer and a
 * reader of the calling thread's CPU time. The host's text function reads texts_, so the world
 * must outlive any window using it.
 */
#include "DownloadWindowWorld.h"

#include <QCoreApplication>
#include <QTimer>

#include <ctime>

DownloadWindowWorld::DownloadWindowWorld()
{
    const QString base = root();
    host.folders = AppFolders::formed(base + QStringLiteral("app"), base + QStringLiteral("tmp"),
                                      base + QStringLiteral("cache"), base + QStringLiteral("config"),
                                      base + QStringLiteral("Documents"));
    texts_.load(QStringLiteral(VELLORA_APP_DIR "/Languages/English.txt"));
    mainWindow_.setGeometry(100, 100, 511, 251);
    host.mainWindow = &mainWindow_;
    host.text = [this](const QString &key) { return texts_.text(key); };
}

void runUntil(const std::function<bool()> &done, int intervalMs)
{
    QTimer check;
    // done is checked only on timer ticks, so the loop can run up to intervalMs past the moment it
    // holds.
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done())
            QCoreApplication::exit(0); // quit() would close the windows
    });
    check.start(intervalMs);
    QCoreApplication::exec();
}

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
