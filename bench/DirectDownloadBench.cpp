// A 1 GiB direct download from a loopback server through the download window, against "curl -s -o"
// of the same file in the same run: the transfer's time, the taskbar updates the window sends for
// the whole transfer (counted at the taskbar seam, since a bench has no session bus) and the
// window thread's CPU share while it runs.
#include "CurlSeconds.h"
#include "DownloadWindowWorld.h"

#include "devsupport/LoopbackHttpServer.h"
#include "download/FrmDownloading.h"
#include "platform/TaskbarProgress.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 kSize = 1LL << 30;
constexpr int kRounds = 2;
constexpr int kMostTaskbarUpdates = 110;

struct WindowRun {
    double transferSeconds = 0; // from the start to the transfer's end report
    double jobSeconds = 0;      // to the job's end, the file synced and placed
    double cpuShare = 0;        // the window thread's CPU time over the transfer's time, in percent
    int taskbarUpdates = 0;
    bool done = false;
};

WindowRun windowRun(const QString &url, const DownloadWindowHost &host, const QString &downloads)
{
    WindowRun run;
    TaskbarProgress::instance().setRecorder([&run](const QVariantMap &) { ++run.taskbarUpdates; });
    const DownloadStart start{QStringLiteral("Clip.mp4"), downloads, std::nullopt, QStringLiteral("XV"),
                              QStringLiteral("Clip"), QStringLiteral("clip"), QString(), url, {}};
    QElapsedTimer clock;
    bool transferEnded = false;
    const double cpuBefore = threadCpuSeconds();
    double cpuAtTransferEnd = 0;
    clock.start();
    TFrmDownloading *window = TFrmDownloading::startDownloadJob(start, host);
    // The window's own end report goes on as before; the bench only notes when it came.
    const std::function<void(bool)> windowsEnd = window->directDownload().OnEnded;
    window->directDownload().OnEnded = [&, windowsEnd](bool failed) {
        run.transferSeconds = clock.nsecsElapsed() / 1e9;
        cpuAtTransferEnd = threadCpuSeconds();
        transferEnded = true;
        windowsEnd(failed);
    };
    runUntil([&] { return transferEnded && window->job().state() == DownloadJobState::Ended; }, 20);
    run.jobSeconds = clock.nsecsElapsed() / 1e9;
    run.cpuShare = 100.0 * (cpuAtTransferEnd - cpuBefore) / run.transferSeconds;
    run.done = window->job().outcome() == DownloadOutcome::Done && QFile(window->job().finalPath()).size() == kSize;
    QFile::remove(window->job().finalPath());
    TaskbarProgress::instance().setRecorder({});
    delete window;
    return run;
}

double curlSecondsRemoving(const QString &url, const QString &target)
{
    const double seconds = curlSeconds(url, target, kSize);
    QFile::remove(target);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    DownloadWindowWorld world;
    const QString root = world.root();
    const DownloadWindowHost &host = world.host;

    LoopbackHttpServer server;
    HttpRoute big{200, QByteArray(kSize, 'v')};
    big.pieceSize = 1 << 20;
    server.route("/big.mp4", big);
    const QString url = server.url(QStringLiteral("/big.mp4"));

    WindowRun best;
    best.transferSeconds = 1e9;
    int mostUpdates = 0;
    double reference = 1e9;
    bool allDone = true;
    for (int round = 0; round < kRounds; ++round) {
        const WindowRun run = windowRun(url, host, root + QStringLiteral("Downloads/"));
        allDone = allDone && run.done;
        mostUpdates = std::max(mostUpdates, run.taskbarUpdates);
        if (run.transferSeconds < best.transferSeconds)
            best = run;
        reference = std::min(reference, curlSecondsRemoving(url, root + QStringLiteral("curl.mp4")));
    }
    const double mb = kSize / 1e6;
    if (!allDone)
        std::printf("download window: the download failed\n");
    std::printf("download window: %.0f MB/s transfer, %.2f s to the placed file, %d taskbar updates (goal <= %d)\n",
                mb / best.transferSeconds, best.jobSeconds, mostUpdates, kMostTaskbarUpdates);
    std::printf("window thread CPU during the transfer: %.1f %% of one core (for information)\n", best.cpuShare);
    std::printf("curl -s -o: %.0f MB/s\n", mb / reference);
    std::printf("RESULT direct_download_taskbar_updates ratio=%.2f goal<=1.0\n", double(mostUpdates) / kMostTaskbarUpdates);
    std::printf("RESULT direct_download_time ratio=%.2f goal<=1.2\n", best.transferSeconds / reference);
    return 0;
}
