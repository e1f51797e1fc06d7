/*
 * Builds the world for download tests: a TestFolders tree whose application folder holds two shell
 * scripts, veraved.e32 as the extractor and zedida.d32 as the converter, which each setter
 * rewrites. It also keeps one shared folder of tiny real media files, made once with ffmpeg. The
 * extractor script exports its behaviour as FAKE_EXTRACTOR_* variables and execs the fake
 * extractor. places() hands both script paths to a download job. Free helpers read media with
 * ffprobe and scan /proc for live processes.
 */
#include "support/DownloadWorld.h"

#include "sources/SiteAddresses.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Standard input is the null device, so the tool cannot wait for input. The helper waits up to 60
// seconds and returns only standard output as UTF-8; standard error and the exit status are
// dropped.
QString runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// ffmpeg runs quietly and overwrites with -y; the output path comes last. The only check is a
// non-empty file, with ffmpeg's errors shown when it fails.
void makePiece(const QString &path, const QStringList &arguments)
{
    QStringList all{QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                    QStringLiteral("error"), QStringLiteral("-y")};
    all << arguments << path;
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), all);
    process.waitForFinished(60000);
    EXPECT_GT(QFileInfo(path).size(), 0) << qPrintable(path) << process.readAllStandardError().constData();
}

} // namespace

QString DownloadWorld::mediaFolder()
{
    // Static, so the pieces are made once per test process and shared by every world.
    // QTemporaryDir removes the folder at exit.
    static QTemporaryDir folder;
    static bool made = false;
    if (!made) {
        // made is set before the pieces are built, so a piece that failed is not retried on later
        // calls.
        made = true;
        const QString base = folder.path() + u'/';
        // One second of a 64×36 test pattern at 10 frames per second from lavfi. The audio input
        // is one second of a 440 Hz sine.
        const QStringList video{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("testsrc=duration=1:size=64x36:rate=10")};
        const QStringList audio{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("sine=frequency=440:duration=1")};
        // Files are named by format id: 137 is mpeg4 video only, 140 is AAC audio, 248 is libvpx
        // video encoded with fast realtime settings, and 251 is Opus audio.
        makePiece(base + QStringLiteral("137.mp4"), video + QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg4")});
        makePiece(base + QStringLiteral("140.m4a"), audio + QStringList{QStringLiteral("-c:a"), QStringLiteral("aac")});
        makePiece(base + QStringLiteral("248.webm"),
                  video + QStringList{QStringLiteral("-c:v"), QStringLiteral("libvpx"), QStringLiteral("-deadline"),
                                      QStringLiteral("realtime"), QStringLiteral("-cpu-used"), QStringLiteral("8")});
        makePiece(base + QStringLiteral("251.webm"), audio + QStringList{QStringLiteral("-c:a"), QStringLiteral("libopus")});
        // The lower Opus bitrates differ from 251 only in their bitrate.
        QFile::copy(base + QStringLiteral("251.webm"), base + QStringLiteral("249.webm"));
        QFile::copy(base + QStringLiteral("251.webm"), base + QStringLiteral("250.webm"));
        // Giving both inputs makes 18.mp4 a single file with one video and one audio stream.
        makePiece(base + QStringLiteral("18.mp4"), video + audio
                                                       + QStringList{QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                                                                     QStringLiteral("-c:a"), QStringLiteral("aac")});
    }
    return folder.path() + u'/';
}

DownloadWorld::DownloadWorld()
{
    // Both scripts are written at construction, so a fresh world already has a fake extractor with
    // default behaviour and a plain converter.
    setExtractor({});
    setConverter();
}

void DownloadWorld::writeScript(const QString &name, const QByteArray &body)
{
    const QString path = folders().applicationFolder + name;
    writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void DownloadWorld::setExtractor(const ExtractorBehaviour &behaviour)
{
    QByteArray body;
    // Each behaviour field becomes an exported variable: strings in single quotes, numbers bare.
    body += "export FAKE_EXTRACTOR_MEDIA='" + mediaFolder().toUtf8() + "'\n";
    body += "export FAKE_EXTRACTOR_END='" + behaviour.end.toUtf8() + "'\n";
    body += "export FAKE_EXTRACTOR_STEPS=" + QByteArray::number(behaviour.steps) + "\n";
    body += "export FAKE_EXTRACTOR_DELAY_MS=" + QByteArray::number(behaviour.delayMs) + "\n";
    body += "export FAKE_EXTRACTOR_PIDFILE='" + behaviour.pidFile.toUtf8() + "'\n";
    body += "export FAKE_EXTRACTOR_SPLIT_MS=" + QByteArray::number(behaviour.splitMs) + "\n";
    // FAKE_EXTRACTOR is a string macro joined to the literal. exec replaces the shell, so the
    // job's process is the fake extractor itself, and "$@" passes on the job's arguments
    // unchanged.
    body += "exec \"" FAKE_EXTRACTOR "\" \"$@\"\n";
    writeScript(QStringLiteral("veraved.e32"), body);
}

void DownloadWorld::setRealExtractor(const QString &argumentLog)
{
    // Each run appends "--- run" and then every argument on its own line to the log, before exec
    // hands the same arguments to the installed yt-dlp.
    writeScript(QStringLiteral("veraved.e32"),
                "{ echo '--- run'; for argument; do printf '%s\\n' \"$argument\"; done; } >> '" + argumentLog.toUtf8()
                    + "'\nexec yt-dlp \"$@\"\n");
}

void DownloadWorld::setConverter(int fileSizeLimitBlocks)
{
    QByteArray body;
    // ulimit -f caps each file the shell's children write at that many blocks, so a test can make
    // a large conversion fail.
    if (fileSizeLimitBlocks > 0)
        body += "ulimit -f " + QByteArray::number(fileSizeLimitBlocks) + "\n";
    body += "exec ffmpeg -nostdin -hide_banner -loglevel error \"$@\"\n";
    writeScript(QStringLiteral("zedida.d32"), body);
}

void DownloadWorld::setEmptyConverter()
{
    // The empty loop leaves $last holding the final argument, ffmpeg's output path, and ": >"
    // creates that file empty.
    writeScript(QStringLiteral("zedida.d32"), "for last; do :; done\n: > \"$last\"\n");
}

DownloadJobPlaces DownloadWorld::places(const QString &videoId) const
{
    const AppFolders &f = folders();
    // The application folder, the cache folder, the two script paths, and the watch address of
    // videoId on the standard site addresses.
    return {f.applicationFolder, f.cacheFolder, f.applicationFolder + QStringLiteral("veraved.e32"),
            f.applicationFolder + QStringLiteral("zedida.d32"), watchUrl(SiteAddresses::standard(), videoId)};
}

QStringList streamKinds(const QString &path)
{
    // csv=p=0 prints one codec_type per stream, one per line. For example, "video\naudio\n"
    // becomes ["video", "audio"].
    const QString output = runTool(QStringLiteral("ffprobe"),
                                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                    QStringLiteral("stream=codec_type"), QStringLiteral("-of"),
                                    QStringLiteral("csv=p=0"), path});
    return output.split(u'\n', Qt::SkipEmptyParts);
}

QString audioCodecAndFormat(const QString &path)
{
    // Only the first audio stream is read. Its codec, sample format and bit rate come back
    // comma-separated, and trimmed() drops the final newline.
    const QString output = runTool(QStringLiteral("ffprobe"),
                                   {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                    QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                                    QStringLiteral("stream=codec_name,sample_fmt,bit_rate"), QStringLiteral("-of"),
                                    QStringLiteral("csv=p=0"), path});
    return output.trimmed();
}

QList<qint64> processesMentioning(const QString &text)
{
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        // Only numeric /proc entries are processes; all other entries are skipped.
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QByteArray commandLine = readFile(QStringLiteral("/proc/") + entry + QStringLiteral("/cmdline"));
        const QByteArray status = readFile(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        // In /proc/<pid>/stat the state letter follows the closing parenthesis of the name. "Z"
        // marks a zombie, which has ended, so it is not counted as alive.
        if (status.contains(") Z "))
            continue;
        // cmdline separates arguments with NUL bytes. Spaces take their place so the text can
        // match across arguments.
        commandLine.replace('\0', ' ');
        if (QString::fromUtf8(commandLine).contains(text))
            found << pid;
    }
    return found;
}

QStringList texts(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}
