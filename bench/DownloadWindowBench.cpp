// The download window following the extractor: progress lines handled per second against the
// plain Qt way (a label's text and a progress bar's value, each repainted), the main thread's
// CPU share while an extractor prints ten lines a second, and placing a 1 GiB piece into the
// download folder against "cp" of the same file.
#include "DownloadWindowWorld.h"

#include "download/FrmDownloading.h"
#include "download/JobFiles.h"
#include "widgets/VistaProBar.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QThread>
#include <QWindow>

#include <cstdio>

namespace {

constexpr int kLines = 200000;

// Two-stream progress as the extractor prints it: the video part, its final line, the audio part.
QStringList progressLines()
{
    QStringList lines;
    lines.reserve(kLines);
    const int half = kLines / 2;
    for (int i = 0; i < kLines; ++i) {
        const int inPart = i < half ? i : i - half;
        if (inPart == half - 1) {
            lines << QStringLiteral("[download] 100% of  441.60MiB in 00:04:40 at 1.57MiB/s");
            continue;
        }
        const double percent = 100.0 * inPart / half;
        lines << QStringLiteral("[download] %1% of ~ 111.91MiB at  459.81KiB/s ETA 03:33 (frag %2/1393)")
                     .arg(percent, 5, 'f', 1)
                     .arg(inPart % 1393);
    }
    return lines;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    DownloadWindowWorld world;
    const QString root = world.root();
    const AppFolders &folders = world.folders();
    const DownloadWindowHost &host = world.host;

    // The extractor: the fake one, printing ten lines a second for ten seconds.
    QDir().mkpath(folders.applicationFolder);
    QFile script(folders.applicationFolder + QStringLiteral("veraved.e32"));
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nexport FAKE_EXTRACTOR_STEPS=100 FAKE_EXTRACTOR_DELAY_MS=100\nexec \"" FAKE_EXTRACTOR
                 "\" \"$@\"\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QStringList lines = progressLines();
    TFrmDownloading *window = TFrmDownloading::startDownloadJob(
        {QStringLiteral("Clip (360p).mp4"), root + QStringLiteral("Downloads/"), std::nullopt, QStringLiteral("YT"),
         QStringLiteral("Clip"), QStringLiteral("TypicalVid1"), QString(), QStringLiteral("18"), {}},
        host);
    // The CPU share while the extractor prints its lines.
    QElapsedTimer wall;
    wall.start();
    const double cpuBefore = threadCpuSeconds();
    runUntil([window] { return window->job().state() == DownloadJobState::Ended; }, 200);
    const double cpuShare = 100.0 * (threadCpuSeconds() - cpuBefore) / (wall.nsecsElapsed() / 1e9);

    // Lines per second through the window, each with its texts, caption and bar repainted.
    window->job().start({QStringLiteral("Clip (1080p).mp4"), root + QStringLiteral("Downloads/"), QStringLiteral("XV"),
                         QStringLiteral("Clip"), QStringLiteral("TypicalVid1"), QStringLiteral("140"),
                         QStringLiteral("137"), {}, {}},
                        window->job().places());
    runUntil([window] { return window->windowHandle() && window->windowHandle()->isExposed(); }, 200);
    QElapsedTimer clock;
    clock.start();
    for (const QString &line : lines) {
        window->job().DCommNewLine(line);
        window->Label2->repaint();
        window->VistaProBar1->repaint();
    }
    const double ours = kLines / (clock.nsecsElapsed() / 1e9);

    QWidget plain;
    plain.resize(449, 129);
    QLabel label(&plain);
    label.setGeometry(58, 31, 383, 17);
    QProgressBar bar(&plain);
    bar.setGeometry(8, 56, 433, 17);
    bar.setTextVisible(false);
    plain.show();
    // Both windows paint only once the platform has exposed them.
    runUntil([&plain] { return plain.windowHandle() && plain.windowHandle()->isExposed(); }, 200);
    clock.restart();
    for (int i = 0; i < kLines; ++i) {
        label.setText(lines[i]);
        label.repaint();
        bar.setValue(i % 101);
        bar.repaint();
    }
    const double reference = kLines / (clock.nsecsElapsed() / 1e9);

    // Placing a 1 GiB piece: a rename on the same file system, synced, against copying it.
    const QString cache = folders.cacheFolder;
    const QString downloads = root + QStringLiteral("Placed/");
    QDir().mkpath(cache);
    QDir().mkpath(downloads);
    {
        QFile piece(cache + QStringLiteral("Video.mp4"));
        piece.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, 'v');
        for (int i = 0; i < 1024; ++i) {
            block[i % block.size()] = char(i);
            piece.write(block);
        }
    }
    // The piece reaches the disk first, untimed, as a finished download's piece has long done:
    // placing syncs the file before its rename, which must not time the piece's own writing.
    QProcess::execute(QStringLiteral("sync"), {});
    clock.restart();
    QProcess::execute(QStringLiteral("cp"), {cache + QStringLiteral("Video.mp4"), downloads + QStringLiteral("copy.mp4")});
    const double copySeconds = clock.nsecsElapsed() / 1e9;
    clock.restart();
    const QString placed = placeWithoutReplacing(cache + QStringLiteral("Video.mp4"), downloads, QStringLiteral("Clip"),
                                                 QStringLiteral(".mp4"), QString());
    const double placeSeconds = clock.nsecsElapsed() / 1e9;

    std::printf("download window: %.0f lines/s, QLabel + QProgressBar: %.0f lines/s, ratio %.2f (goal >= 1.0)\n", ours,
                reference, ours / reference);
    std::printf("main thread CPU while the extractor prints 10 lines/s: %.3f %% of one core (goal < 1 %%)\n", cpuShare);
    std::printf("placing 1 GiB: %.6f s (%s), cp: %.3f s, ratio %.5f (goal <= 0.05)\n", placeSeconds,
                placed.isEmpty() ? "failed" : "placed", copySeconds, placeSeconds / copySeconds);
    std::printf("RESULT download_window_lines ratio=%.2f goal>=1.0\n", ours / reference);
    std::printf("RESULT download_cpu_share ratio=%.4f goal<1.0\n", cpuShare);
    std::printf("RESULT download_placement ratio=%.5f goal<=0.05\n", placeSeconds / copySeconds);
    delete window;
    return 0;
}
