// Memory a console run takes above idle while a child floods it: 1 GiB without a line end, and
// 10 million short lines. Our console runner (as the download window uses it) and the analysis's
// probe run side by side with a reference reader that drops everything it reads, which shows
// the floor. The goal: every case of ours within 64 MiB above idle.
#include "process/ConsoleCapture.h"
#include "process/DosCommand.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

namespace {

const QString kLongLine = QStringLiteral("sh -c \"head -c 1073741824 /dev/zero | tr '\\000' x\"");
const QString kManyLines = QStringLiteral("seq 10000000");

long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

struct Figure {
    double peakMiB;
    double seconds;
};

// Peak resident memory above what the process held before the run, sampled every 5 ms.
Figure measure(const std::function<void()> &run)
{
    const long idle = residentKiB();
    std::atomic<long> peak{idle};
    std::atomic<bool> done{false};
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), residentKiB());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    QElapsedTimer clock;
    clock.start();
    run();
    const double seconds = clock.nsecsElapsed() / 1e9;
    done = true;
    sampler.join();
    return {(peak - idle) / 1024.0, seconds};
}

void runnerRun(const QString &commandLine)
{
    TDosCommand command;
    QEventLoop loop;
    long lines = 0;
    command.OnNewLine = [&lines](TDosCommand *, const QString &, TOutputType type) { lines += type == otEntireLine; };
    command.OnTerminated = [&loop](TDosCommand *) { loop.quit(); };
    command.CommandLine = commandLine;
    command.Execute();
    loop.exec();
    std::printf("  runner: %ld lines reported, %lld kept\n", lines, static_cast<long long>(command.Lines().size()));
}

// The analysis's probe: the capture and the lines read from it.
void probeRun(const QString &commandLine)
{
    ConsoleCapture probe;
    QEventLoop loop;
    probe.OnFinished = [&loop](ConsoleCapture *) { loop.quit(); };
    if (!probe.Start(commandLine))
        return;
    loop.exec();
    const QStringList lines = probe.OutputLines();
    std::printf("  probe capture: %lld lines kept\n", static_cast<long long>(lines.size()));
}

void referenceRun(const QString &commandLine)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    qint64 bytes = 0;
    QObject::connect(&process, &QProcess::readyRead, [&] { bytes += process.readAll().size(); });
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.startCommand(commandLine);
    loop.exec();
    std::printf("  reference: %lld bytes read and dropped\n", static_cast<long long>(bytes));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    constexpr double kBudgetMiB = 64;
    double worst = 0;
    const struct {
        const char *name;
        QString commandLine;
    } cases[] = {{"1 GiB without a line end", kLongLine}, {"10 million short lines", kManyLines}};
    for (const auto &c : cases) {
        std::printf("%s\n", c.name);
        const Figure reference = measure([&] { referenceRun(c.commandLine); });
        const Figure runner = measure([&] { runnerRun(c.commandLine); });
        const Figure probe = measure([&] { probeRun(c.commandLine); });
        std::printf("  reference reader: %.1f MiB above idle, %.1f s\n", reference.peakMiB, reference.seconds);
        std::printf("  console runner:   %.1f MiB above idle, %.1f s\n", runner.peakMiB, runner.seconds);
        std::printf("  probe capture:    %.1f MiB above idle, %.1f s\n", probe.peakMiB, probe.seconds);
        worst = std::max({worst, runner.peakMiB, probe.peakMiB});
    }
    std::printf("worst case of ours: %.1f MiB above idle (goal <= %.0f MiB)\n", worst, kBudgetMiB);
    std::printf("RESULT output_bounds_memory ratio=%.2f goal<=1.0\n", worst / kBudgetMiB);
    return 0;
}
