// Lines per second delivered to the owner's thread: the console runner against a QProcess
// reader that splits the same output into lines and emits one signal per line. Then the CPU
// the process spends while a silent child runs.
#include "Median.h"

#include "process/DosCommand.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <vector>

namespace {

// Each line of the child's output is its own number, from 1 to kLines, so a reader can check both
// the count and the order.
constexpr int kLines = 1000000;
const QString kCommand = QStringLiteral("seq %1").arg(kLines);

// The reference reader splits the merged output itself and emits one signal per complete line;
// with sender and receiver on one thread, each emit runs the counting slot at once.
class LineSplitter : public QObject {
    Q_OBJECT
public:
    explicit LineSplitter(QProcess &process) : process_(process)
    {
        connect(&process_, &QProcess::readyRead, this, [this] {
            // One readyRead can bring many lines, so all complete ones are drained here; a
            // trailing partial line stays in the QProcess buffer until a later readyRead completes
            // it.
            while (process_.canReadLine())
                Q_EMIT lineReady(QString::fromLocal8Bit(process_.readLine()).trimmed());
        });
    }
Q_SIGNALS:
    void lineReady(const QString &line);

private:
    QProcess &process_;
};

double runnerLinesPerSecond()
{
    TDosCommand command;
    long received = 0;
    bool inOrder = true;
    bool ended = false;
    QEventLoop loop;
    command.OnNewLine = [&](TDosCommand *, const QString &line, TOutputType type) {
        // Only otEntireLine deliveries are counted and checked.
        if (type != otEntireLine)
            return;
        ++received;
        // received counts from 1, so the k-th whole line must read k; the first mismatch clears
        // inOrder for the rest of the run.
        if (line.toLong() != received)
            inOrder = false;
    };
    command.OnTerminated = [&](TDosCommand *) {
        ended = true;
        loop.quit();
    };
    command.CommandLine = kCommand;
    QElapsedTimer clock;
    clock.start();
    command.Execute();
    // OnTerminated may already have run during Execute; the flag keeps the loop from starting
    // after its quit was called, since a quit before exec does not end a later exec.
    if (!ended)
        loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (received != kLines || !inOrder)
        std::printf("runner: %ld lines, in order: %d\n", received, int(inOrder));
    // The rate uses the lines actually received, so a short run shows as a lower rate beside the
    // printed count.
    return received / seconds;
}

double qprocessLinesPerSecond()
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    LineSplitter splitter(process);
    long received = 0;
    QObject::connect(&splitter, &LineSplitter::lineReady, [&received](const QString &) { ++received; });
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral("seq"), {QString::number(kLines)});
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (received != kLines)
        std::printf("qprocess: %ld lines\n", received);
    return received / seconds;
}

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system time of the whole process, every thread included, in seconds.
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// Returns a fraction of one core: for example 0.02 s of CPU over a 10 s sleep gives 0.002, which
// main prints as 0.200 %.
double cpuShareWhileSilent(int seconds)
{
    TDosCommand command;
    QEventLoop loop;
    command.OnTerminated = [&loop](TDosCommand *) { loop.quit(); };
    command.CommandLine = QStringLiteral("sleep %1").arg(seconds);
    const double before = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    command.Execute();
    loop.exec();
    return (processCpuSeconds() - before) / (clock.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    constexpr int kRounds = 5;
    std::vector<double> ours, reference, ratios;
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(runnerLinesPerSecond());
        reference.push_back(qprocessLinesPerSecond());
        // The ratio is taken per round, and the reported result is the median of these ratios, not
        // the ratio of the two medians.
        ratios.push_back(ours.back() / reference.back());
        std::printf("round %d: console runner %.0f lines/s, QProcess line reader %.0f lines/s\n", round + 1,
                    ours.back(), reference.back());
    }
    std::printf("console runner: %.0f lines/s (median of %d)\n", median(ours), kRounds);
    std::printf("QProcess line reader: %.0f lines/s (median of %d)\n", median(reference), kRounds);
    const double share = cpuShareWhileSilent(10);
    std::printf("CPU while a silent child runs 10 s: %.3f%% of one core (goal < 1%%)\n", share * 100);
    std::printf("RESULT dos_command_lines ratio=%.2f goal>=1.3\n", median(ratios));
    return 0;
}

#include "DosCommandBench.moc"
