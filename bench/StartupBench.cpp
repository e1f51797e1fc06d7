// Start-up against a plain Qt Widgets program that builds the same main window in code, both on
// the offscreen platform in the same run: the time from starting the process to its first
// painted window, and the resident memory once it has settled. An empty window of the same size,
// and that window with one line of text, are measured as well for information: what any Qt
// window costs, and what showing any text at all adds. Vellora starts from a copy of its
// application folder, with every user folder in a temporary world.
#include "Median.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr int kRounds = 5;
// Each round's time is the best of this many interleaved starts: a start's time on a shared
// machine varies by a third from one start to the next, which five rounds alone do not even out.
constexpr int kStartsPerRound = 3;
constexpr int kStartTimeoutMs = 60000;
// How long a started program is left alone before its memory is read.
constexpr int kSettleMs = 1500;

struct Sample {
    double milliseconds = 0;
    double residentMiB = 0;
    QSize windowSize;
};

[[noreturn]] void fail(const QString &why)
{
    std::fprintf(stderr, "startup_bench: %s\n", qPrintable(why));
    std::exit(1);
}

double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

enum class Memory { Read, Skipped };

Sample measure(const QProcessEnvironment &environment, const QString &program, const QStringList &arguments,
               Memory memory = Memory::Read)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    QByteArray output;
    while (!output.contains('\n')) {
        if (!process.waitForReadyRead(kStartTimeoutMs))
            fail(program + QStringLiteral(" painted no window (exit code %1)").arg(process.exitCode()));
        output += process.readAllStandardOutput();
    }
    Sample sample;
    sample.milliseconds = double(clock.nsecsElapsed()) / 1e6;
    const QList<QByteArray> words = output.left(output.indexOf('\n')).split(' ');
    if (words.value(0) != "painted")
        fail(program + QStringLiteral(" said ") + QString::fromUtf8(output));
    sample.windowSize = QSize(words.value(1).toInt(), words.value(2).toInt());

    if (memory == Memory::Read) {
        process.waitForFinished(kSettleMs); // sleeps until the program ends or the time is up
        if (process.state() != QProcess::Running)
            fail(program + QStringLiteral(" ended on its own"));
        sample.residentMiB = residentMiB(process.processId());
    }
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(kStartTimeoutMs))
        process.kill();
    process.waitForFinished();
    return sample;
}

void copyOrFail(const QString &from, const QString &to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        fail(QStringLiteral("cannot copy ") + from);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir world;
    if (!world.isValid())
        fail(QStringLiteral("no temporary folder"));
    const QString root = world.path() + u'/';
    const QString built = QStringLiteral(VELLORA_APP_DIR "/");
    const QString app = root + QStringLiteral("app/");
    QDir().mkpath(app + QStringLiteral("Languages"));
    copyOrFail(QStringLiteral(STARTUP_BENCH_VELLORA), app + QStringLiteral("vellora"));
    for (const char *name : {"veraved.e32", "zedida.d32", "Languages/English.txt", "Languages/Spanish.txt"})
        copyOrFail(built + QLatin1String(name), app + QLatin1String(name));
    for (const char *folder : {"home", "config", "cache", "run", "tmp"})
        QDir().mkpath(root + QLatin1String(folder));
    ::chmod(QFile::encodeName(root + QStringLiteral("run")).constData(), 0700);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), root + QStringLiteral("home"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("run"));
    environment.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("tmp"));

    const QString vellora = app + QStringLiteral("vellora");
    const QString reference = QStringLiteral(STARTUP_BENCH_REFERENCE);
    // A first round of each that is not counted: it brings the files into the page cache.
    const QSize size = measure(environment, vellora, {}).windowSize;
    const QStringList sizeArguments = {QString::number(size.width()), QString::number(size.height())};
    const QStringList windowArguments = QStringList{QStringLiteral("window")} + sizeArguments;
    const QStringList emptyArguments = QStringList{QStringLiteral("empty")} + sizeArguments;
    const QStringList textArguments = QStringList{QStringLiteral("text")} + sizeArguments;
    for (const QStringList &arguments : {windowArguments, emptyArguments, textArguments})
        measure(environment, reference, arguments);

    std::vector<double> oursTime, oursMemory, referenceTime, referenceMemory, emptyTime, emptyMemory, textTime,
        textMemory;
    for (int round = 0; round < kRounds; ++round) {
        Sample ours = measure(environment, vellora, {});
        Sample same = measure(environment, reference, windowArguments);
        Sample empty = measure(environment, reference, emptyArguments);
        Sample text = measure(environment, reference, textArguments);
        for (int start = 1; start < kStartsPerRound; ++start) {
            const auto keepFaster = [&environment](Sample &best, const QString &program, const QStringList &arguments) {
                best.milliseconds =
                    std::min(best.milliseconds, measure(environment, program, arguments, Memory::Skipped).milliseconds);
            };
            keepFaster(ours, vellora, {});
            keepFaster(same, reference, windowArguments);
            keepFaster(empty, reference, emptyArguments);
            keepFaster(text, reference, textArguments);
        }
        if (same.windowSize != size)
            fail(QStringLiteral("the reference window is %1 x %2, not the size of Vellora's")
                     .arg(same.windowSize.width())
                     .arg(same.windowSize.height()));
        oursTime.push_back(ours.milliseconds);
        oursMemory.push_back(ours.residentMiB);
        referenceTime.push_back(same.milliseconds);
        referenceMemory.push_back(same.residentMiB);
        emptyTime.push_back(empty.milliseconds);
        emptyMemory.push_back(empty.residentMiB);
        textTime.push_back(text.milliseconds);
        textMemory.push_back(text.residentMiB);
        std::printf("round %d: vellora %.1f ms %.1f MiB, same window in plain Qt %.1f ms %.1f MiB\n", round + 1,
                    ours.milliseconds, ours.residentMiB, same.milliseconds, same.residentMiB);
    }
    std::printf("window %d x %d; times: median of %d rounds, each the best of %d interleaved starts; memory: "
                "median of the rounds' first starts\n",
                size.width(), size.height(), kRounds, kStartsPerRound);
    std::printf("vellora: %.1f ms to the first painted window, %.1f MiB resident when idle\n", median(oursTime),
                median(oursMemory));
    std::printf("the same main window in plain Qt Widgets: %.1f ms, %.1f MiB\n", median(referenceTime),
                median(referenceMemory));
    std::printf("info: an empty Qt Widgets window: %.1f ms, %.1f MiB (vellora %.2f times its time, %.2f times its "
                "memory)\n",
                median(emptyTime), median(emptyMemory), median(oursTime) / median(emptyTime),
                median(oursMemory) / median(emptyMemory));
    std::printf("info: the empty window with one line of text: %.1f ms (%.2f times the empty one), %.1f MiB\n",
                median(textTime), median(textTime) / median(emptyTime), median(textMemory));
    std::printf("RESULT startup_memory ratio=%.2f goal<=1.2\n", median(oursMemory) / median(referenceMemory));
    std::printf("RESULT startup_time ratio=%.2f goal<=1.15\n", median(oursTime) / median(referenceTime));
    return 0;
}
