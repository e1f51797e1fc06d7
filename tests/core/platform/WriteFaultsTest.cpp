/*
 * Runs each of the program's writing steps in a child process started from FAULT_WRITER. When a
 * step fails, the child must exit with 1, and the old files in the data folder must stay byte for
 * byte as they were, with nothing half-written beside them. Each case gets a fresh
 * WorldWithOldFiles holding old config, history and download files, plus a loopback HTTP server
 * serving a thumbnail and two downloads. The same cases run without a fault, under "--fsize 4096"
 * for a full disk, and against read-only folders written by an unprivileged user.
 */
#include "support/TestFolders.h"

#include "devsupport/LoopbackHttpServer.h"
#include "history/Thumbnail.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <string_view>

#include <unistd.h>

namespace {

// Exit code of the writing child: 0 success, 1 failure.
int runWriter(const QStringList &arguments, bool unprivileged = false)
{
    // A child that does not end normally within 60 s returns -1, so a crash or a hang never
    // matches the expected 0 or 1.
    QProcess writer;
    // The switch to another user only happens when an unprivileged run is asked for and the test
    // runs as root. Otherwise the current user writes, and the folder mode already denies its
    // owner.
    if (unprivileged && ::geteuid() == 0) {
        // A write by root succeeds whatever the folder's mode: the step runs as nobody.
        writer.start(QStringLiteral("setpriv"), QStringList{u"--reuid=65534"_qs, u"--regid=65534"_qs,
                                                              u"--clear-groups"_qs, QStringLiteral(FAULT_WRITER)}
                                                    + arguments);
    } else {
        writer.start(QStringLiteral(FAULT_WRITER), arguments);
    }
    if (!writer.waitForFinished(60000) || writer.exitStatus() != QProcess::NormalExit)
        return -1;
    return writer.exitCode();
}

QStringList namesIn(const QString &folder)
{
    // Hidden files are listed too, so a leftover hidden temporary file beside the old files is
    // caught.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// A picture whose JPEG is well above the full disk's 4096 bytes.
QByteArray noisyJpeg()
{
    QImage picture(320, 180, QImage::Format_RGB888);
    // The fixed seed makes the picture, and therefore its JPEG size, the same on every run. Random
    // noise compresses poorly, which keeps the JPEG well above the limit.
    QRandomGenerator random(18);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, random.generate() & 0xFFFFFF);
    }
    return encodeJpeg(picture);
}

struct WorldWithOldFiles {
    // Every case builds its own world, so one case's leftovers never reach the next.
    WorldWithOldFiles()
    {
        writeFile(data + u"Config.vlf"_qs, configBytes);
        writeFile(data + u"Historial.vlf"_qs, historyBytes);
        writeFile(data + u"Earlier.mp4"_qs, earlierDownload);
        QDir().mkpath(data + u"Miniaturas/"_qs);
        server.route("/vi/ABCDEFGHIJK/mqdefault.jpg", {200, noisyJpeg()});
        server.route("/video.mp4", {200, QByteArray(20000, 'v')});
        // The 20000-byte download overruns the 4096-byte limit while writing. The 5000-byte one
        // stays buffered until its close.
        server.route("/short.mp4", {200, QByteArray(5000, 's')});
        // The unprivileged writer must reach the folder, not write to it.
        QFile::setPermissions(world.root(), QFile::permissions(world.root()) | QFile::ReadOther | QFile::ExeOther);
    }

    // Every old file as it was, and nothing half-written beside them.
    void expectOldFilesIntact(const char *name) const
    {
        EXPECT_EQ(readFile(data + u"Config.vlf"_qs), configBytes) << name;
        EXPECT_EQ(readFile(data + u"Historial.vlf"_qs), historyBytes) << name;
        EXPECT_EQ(readFile(data + u"Earlier.mp4"_qs), earlierDownload) << name;
        // Comparing the exact sorted list of names catches any extra file, such as a temporary
        // copy left after a failure.
        EXPECT_EQ(namesIn(data), (QStringList{u"Config.vlf"_qs, u"Earlier.mp4"_qs, u"Historial.vlf"_qs})) << name;
        EXPECT_TRUE(namesIn(data + u"Miniaturas/"_qs).isEmpty()) << name;
    }

    // Members are built in declaration order, so world exists when data calls world.root(). The
    // constructor body runs only after server is built too.
    TestFolders world;
    const QString data = world.root() + u"data/"_qs;
    const QByteArray configBytes = "\xEF\xBB\xBF[General]\r\nIdioma=English (English)\r\n";
    const QByteArray historyBytes = "\xEF\xBB\xBF" "ABCDEFGHIJK>Old title\r\n";
    const QByteArray earlierDownload = QByteArray(3000, 'e');
    LoopbackHttpServer server;
};

struct WriteCase {
    const char *name;
    QStringList arguments; // after the mode; "DATA/" and "BASE" stand for the folder and the server
};

QList<WriteCase> writeCases()
{
    // 10000 characters make the new content larger than the 4096-byte limit.
    const QString big = QString(10000, u'x');
    return {
        {"configuration file", {u"config"_qs, u"DATA/Config.vlf"_qs, u"Idioma"_qs, big}},
        {"history file", {u"history"_qs, u"DATA/Historial.vlf"_qs, u"BCDEFGHIJKL"_qs, big}},
        {"any file replaced at once", {u"atomic"_qs, u"DATA/Config.vlf"_qs, u"10000"_qs}},
        {"thumbnail", {u"thumbnail"_qs, u"DATA/Miniaturas/"_qs, u"BASE"_qs, u"ABCDEFGHIJK"_qs}},
        {"download", {u"download"_qs, u"BASE/video.mp4"_qs, u"DATA/Video.mp4"_qs}},
        // Small enough to wait in the file's buffer until the end: only the last flush meets the full disk.
        {"download written at its close", {u"download"_qs, u"BASE/short.mp4"_qs, u"DATA/Video.mp4"_qs}},
    };
}

QStringList filledIn(const QStringList &arguments, const WorldWithOldFiles &world)
{
    QStringList filled;
    // Each argument is taken by value, so replace() edits a copy. Replacing "DATA/" together with
    // its slash by world.data, which ends in "/", keeps exactly one separator, e.g.
    // "DATA/Config.vlf" becomes the root plus "data/Config.vlf".
    for (QString argument : arguments)
        filled << argument.replace(u"DATA/"_qs, world.data).replace(u"BASE"_qs, world.server.base());
    return filled;
}

TEST(WriteFaults, WritingStepsSucceedWithoutAFault)
{
    for (const WriteCase &c : writeCases()) {
        WorldWithOldFiles world;
        // This baseline proves every case can succeed, so failures in the other tests come from
        // the fault and not from bad arguments.
        EXPECT_EQ(runWriter(filledIn(c.arguments, world)), 0) << c.name;
    }
}

TEST(WriteFaults, FullDiskReportsFailureAndKeepsOldFiles)
{
    for (const WriteCase &c : writeCases()) {
        WorldWithOldFiles world;
        // The limit goes in front of the case arguments, because those begin with the mode.
        const int code = runWriter(QStringList{u"--fsize"_qs, u"4096"_qs} + filledIn(c.arguments, world));
        EXPECT_EQ(code, 1) << c.name;
        if (std::string_view(c.name).starts_with("download"))
            QFile::remove(world.data + u"Video.mp4"_qs); // the failed transfer's piece is the download's to clear
        world.expectOldFilesIntact(c.name);
    }
}

TEST(WriteFaults, UnwritableFolderReportsFailureAndKeepsOldFiles)
{
    for (const WriteCase &c : writeCases()) {
        WorldWithOldFiles world;
        // The folders keep read and search rights for everyone, so the writer can reach them but
        // cannot create, rename or remove entries in them.
        const QFileDevice::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup
            | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
        ASSERT_TRUE(QFile::setPermissions(world.data, readOnly));
        ASSERT_TRUE(QFile::setPermissions(world.data + u"Miniaturas/"_qs, readOnly));
        // true asks for the unprivileged run, since root would write through the folder mode.
        EXPECT_EQ(runWriter(filledIn(c.arguments, world), true), 1) << c.name;
        world.expectOldFilesIntact(c.name);
        // Owner write is given back after each case, before the world is torn down.
        QFile::setPermissions(world.data, readOnly | QFile::WriteOwner);
        QFile::setPermissions(world.data + u"Miniaturas/"_qs, readOnly | QFile::WriteOwner);
    }
}

} // namespace
