// A two-stream download (720p video 136 and audio 140, 117 MB together) from the click to
// "done": the download window with its job, against the same extractor and converter command
// lines run directly one after the other, the finished file then synced as the program must
// (`sync -f`). The pieces are made once per run by ffmpeg from lavfi sources; the fake extractor
// writes them as the extractor would, and the converter is the real ffmpeg behind the shipped
// launcher. Best of three of each, interleaved.
#include "download/FrmDownloading.h"
#include "process/CommandLineSplit.h"
#include "process/ToolCommands.h"
#include "settings/LanguageFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// Each side runs kRounds times and only its fastest round is reported.
constexpr int kRounds = 3;
// The program's job and the direct run both end in this name, so their finished files are alike.
const QString kFileName = QStringLiteral("Clip (720p).mp4");

// Both output channels go to the null device, so a chatty child never blocks on a full pipe.
// Success needs a start, a normal exit and exit code 0; waitForFinished(-1) waits with no time
// limit.
bool runQuietly(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The command line is split into program and arguments; an empty split returns false without
// starting anything.
bool runCommandLine(const QString &commandLine)
{
    const QStringList arguments = splitCommandLine(commandLine);
    return !arguments.isEmpty() && runQuietly(arguments.first(), arguments.mid(1));
}

// The two pieces as the site would serve them: H.264 video at a constant 31 Mbit/s and AAC
// audio, 30 seconds each.
bool makePieces(const QString &folder)
{
    // At a constant 31 Mbit/s for 30 s the video is about 31e6 × 30 / 8 ≈ 116 MB, and 128 kbit/s
    // of audio adds about 0.5 MB. The audio is only made if the video succeeded.
    return runQuietly(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                       QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc2=size=1280x720:rate=30"),
                       QStringLiteral("-t"), QStringLiteral("30"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                       QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-b:v"),
                       QStringLiteral("31M"), QStringLiteral("-minrate"), QStringLiteral("31M"),
                       QStringLiteral("-maxrate"), QStringLiteral("31M"), QStringLiteral("-bufsize"),
                       QStringLiteral("4M"), QStringLiteral("-x264-params"), QStringLiteral("nal-hrd=cbr"),
                       QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), folder + QStringLiteral("136.mp4")})
        && runQuietly(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                       QStringLiteral("lavfi"), QStringLiteral("-i"),
                       QStringLiteral("sine=frequency=440:sample_rate=44100:duration=30"), QStringLiteral("-c:a"),
                       QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k"),
                       folder + QStringLiteral("140.m4a")});
}

// A failed open or a short write returns false; the file is closed before its permissions are set
// to owner read, write and execute.
bool writeExecutable(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The direct run fills only total and converter, its converter time including the sync; firstLine
// and afterLastLine stay 0 there.
struct Timing {
    double total = 0;
    double converter = 0; // from the converter's start to the end
    double firstLine = 0; // from the click to the extractor's first line
    double afterLastLine = 0; // from the extractor's last line to the converter's start
};

// What earlier rounds left to write goes to disk first, untimed, so that neither side's sync pays
// for the other's files.
void settleDisk()
{
    runQuietly(QStringLiteral("sync"), {});
}

// From the click on the variant to the job's end report.
std::optional<Timing> throughTheWindow(const DownloadWindowHost &host, const QString &downloads)
{
    const DownloadStart start{kFileName, downloads, std::nullopt, QStringLiteral("YT"), QStringLiteral("Clip"),
                              QStringLiteral("BenchClip01"), QStringLiteral("140"), QStringLiteral("136"), {}};
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    TFrmDownloading *window = TFrmDownloading::startDownloadJob(start, host);
    // A window that could not start its job counts as a failed round.
    if (!window)
        return std::nullopt;
    DownloadJob &job = window->job();
    qint64 assemblyStarted = 0;
    qint64 firstLine = -1;
    qint64 lastLine = 0;
    Timing timing;
    // Each handler is replaced by one that records a time and then calls the window's own handler,
    // so the window still shows progress and ends as usual.
    const auto shownLine = job.OnProgressLine;
    job.OnProgressLine = [&](DownloadJob *sender, const ProgressLineResult &result) {
        lastLine = clock.nsecsElapsed();
        // -1 marks that no line has come yet; only the first line sets it.
        if (firstLine < 0)
            firstLine = lastLine;
        shownLine(sender, result);
    };
    DownloadOutcome outcome = DownloadOutcome::None;
    const auto shownAssembling = job.OnAssembling;
    job.OnAssembling = [&](DownloadJob *sender, AssemblyKind kind) {
        assemblyStarted = clock.nsecsElapsed();
        // If no progress line came before assembly, firstLine is still -1 here, and afterLastLine
        // measures from the click because lastLine is 0.
        timing.firstLine = firstLine / 1e9;
        timing.afterLastLine = (assemblyStarted - lastLine) / 1e9;
        shownAssembling(sender, kind);
    };
    const auto shownEnd = job.OnEnded;
    job.OnEnded = [&](DownloadJob *sender, DownloadOutcome ended) {
        timing.total = clock.nsecsElapsed() / 1e9;
        // Without an OnAssembling call assemblyStarted stays 0, and converter then equals total.
        timing.converter = (clock.nsecsElapsed() - assemblyStarted) / 1e9;
        outcome = ended;
        shownEnd(sender, ended);
        // Quit comes after the window's own handler, so the window has done its end handling
        // before the loop returns.
        loop.quit();
    };
    loop.exec();
    // The original handlers go back before the window is deleted, because the replacements capture
    // this function's locals by reference.
    job.OnProgressLine = shownLine;
    job.OnAssembling = shownAssembling;
    job.OnEnded = shownEnd;
    window->close();
    delete window;
    // Any outcome other than Done makes the round fail in main.
    if (outcome != DownloadOutcome::Done)
        return std::nullopt;
    return timing;
}

// The extractor's and the converter's command lines run one after the other, the pieces given
// their working names, the finished file synced and moved to its name.
std::optional<Timing> directly(const QString &appFolder, const QString &cache, const QString &outputFolder)
{
    QDir().mkpath(cache);
    QDir().mkpath(outputFolder);
    const QString output = outputFolder + kFileName;
    QElapsedTimer clock;
    clock.start();
    // One extractor call fetches both format ids into the cache, where the pieces land under the
    // names renamed next.
    if (!runCommandLine(downloadCommandLine(appFolder + QStringLiteral("veraved.e32"), QStringLiteral("136,140"), cache,
                                            QStringLiteral("https://www.youtube.com/watch?v=BenchClip01"))))
        return std::nullopt;
    // The converter's command line takes the pieces by these working names.
    QFile::rename(cache + QStringLiteral("media-019.f136.mp4"), cache + QStringLiteral("Video.mp4"));
    QFile::rename(cache + QStringLiteral("media-019.f140.m4a"), cache + QStringLiteral("Audio.mp4"));
    // The converter's time starts after the renames, so on this side it covers the merge and the
    // sync.
    const qint64 converterStarted = clock.nsecsElapsed();
    // The merged file is then synced with sync -f, which flushes the file system holding it; that
    // time counts in both converter and total.
    if (!runCommandLine(mergeCommandLine(appFolder + QStringLiteral("zedida.d32"), cache + QStringLiteral("Video.mp4"),
                                         cache + QStringLiteral("Audio.mp4"), output))
        || !runQuietly(QStringLiteral("sync"), {QStringLiteral("-f"), output}))
        return std::nullopt;
    Timing timing;
    timing.converter = (clock.nsecsElapsed() - converterStarted) / 1e9;
    timing.total = clock.nsecsElapsed() / 1e9;
    return timing;
}

void removeFiles(const QString &folder)
{
    // removeRecursively also removes the folder itself; directly() makes its folders again with
    // mkpath in the next round.
    QDir(folder).removeRecursively();
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the windows be created and shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The temporary folder and everything made under it are removed when world goes out of scope,
    // on the early returns as well.
    QTemporaryDir world;
    const QString root = world.path() + u'/';
    const QString pieces = root + QStringLiteral("pieces/");
    QDir().mkpath(pieces);
    if (!makePieces(pieces)) {
        std::printf("ffmpeg could not make the pieces\n");
        return 1;
    }
    const qint64 bytes = QFileInfo(pieces + QStringLiteral("136.mp4")).size()
        + QFileInfo(pieces + QStringLiteral("140.m4a")).size();

    const AppFolders folders = AppFolders::formed(root + QStringLiteral("app"), root + QStringLiteral("tmp"),
                                                  root + QStringLiteral("cache"), root + QStringLiteral("config"),
                                                  root + QStringLiteral("Documents"));
    // The extractor script passes its own arguments on unchanged through exec, and zedida.d32,
    // used for the merge, is copied from VELLORA_APP_DIR.
    QDir().mkpath(folders.applicationFolder);
    // The extractor: the fake one, writing the pieces with a progress line per 1 % of each.
    if (!writeExecutable(folders.applicationFolder + QStringLiteral("veraved.e32"),
                         "#!/bin/sh\nexport FAKE_EXTRACTOR_MEDIA='" + QFile::encodeName(pieces)
                             + "' FAKE_EXTRACTOR_STEPS=100 FAKE_EXTRACTOR_DELAY_MS=0\nexec \"" FAKE_EXTRACTOR
                               "\" \"$@\"\n")
        || !QFile::copy(QStringLiteral(VELLORA_APP_DIR "/zedida.d32"),
                        folders.applicationFolder + QStringLiteral("zedida.d32"))) {
        // Either step failing ends the bench with status 1 before any round runs.
        std::printf("the application folder could not be made\n");
        return 1;
    }

    // texts is captured by reference in host.text, so it must outlive every round.
    LanguageTexts texts;
    texts.load(QStringLiteral(VELLORA_APP_DIR "/Languages/English.txt"));
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 511, 251);
    DownloadWindowHost host;
    host.mainWindow = &mainWindow;
    host.folders = folders;
    host.sites = SiteAddresses::standard();
    host.text = [&texts](const QString &key) { return texts.text(key); };

    const QString downloads = root + QStringLiteral("Downloads/");
    const QString directCache = root + QStringLiteral("direct-cache/");
    const QString directOutput = root + QStringLiteral("direct-output/");
    std::vector<Timing> ours, reference;
    for (int round = 0; round < kRounds; ++round) {
        // The order within a round is fixed: the window first, then the direct run, each after a
        // sync and each followed by removing its own folders.
        settleDisk();
        const std::optional<Timing> program = throughTheWindow(host, downloads);
        removeFiles(downloads);
        settleDisk();
        const std::optional<Timing> direct = directly(folders.applicationFolder, directCache, directOutput);
        removeFiles(directCache);
        removeFiles(directOutput);
        if (!program || !direct) {
            // The message names the direct run only when the program's job succeeded; if both
            // failed, it names the program's job.
            std::printf("round %d: %s failed\n", round + 1, program ? "the direct run" : "the program's job");
            return 1;
        }
        // The extractor's share is derived as total minus converter: for example 3.2 s total and
        // 1.1 s converter show an extractor time of 2.1 s.
        std::printf("round %d: program %.3f s (extractor %.3f s: first line after %.3f s, converter started %.3f s "
                    "after the last line; converter to done %.3f s), directly %.3f s (extractor %.3f s, converter "
                    "and sync %.3f s)\n",
                    round + 1, program->total, program->total - program->converter, program->firstLine,
                    program->afterLastLine, program->converter, direct->total, direct->total - direct->converter,
                    direct->converter);
        ours.push_back(*program);
        reference.push_back(*direct);
    }
    // The fastest round by total is taken whole, so the converter time printed beside it comes
    // from that same round.
    const auto fastest = [](const std::vector<Timing> &timings) {
        return *std::min_element(timings.begin(), timings.end(),
                                 [](const Timing &a, const Timing &b) { return a.total < b.total; });
    };
    const Timing best = fastest(ours);
    const Timing bestDirect = fastest(reference);
    std::printf("pieces: %.1f MB\n", bytes / 1e6);
    std::printf("program, click to done: %.3f s (converter to done %.3f s)\n", best.total, best.converter);
    std::printf("extractor and converter directly, with sync: %.3f s (converter and sync %.3f s)\n",
                bestDirect.total, bestDirect.converter);
    // For example, 3.3 s over 3.0 s gives 1.10, just inside the goal.
    std::printf("RESULT download_end_to_end ratio=%.2f goal<=1.1\n", best.total / bestDirect.total);
    return 0;
}
