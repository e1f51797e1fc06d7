/*
 * Tests the runtime install flow end to end with a local HTTP server. Each offered release is a
 * zip holding a shell script that prints a deno version line, plus a SHA-256 sidecar file.
 * RuntimeInstall downloads, checks, unpacks, self-tests and places that script. SetUp puts an
 * executable 2.3.1 script at the runtime path first, so every outcome can be compared against it.
 * The failure test then runs one defect at a time and checks the reported step. It also checks
 * that the current runtime, and nothing else, survives. A last test covers extractZipEntry's size
 * limit and its refusal to write over an existing file.
 */
#include "tools/RuntimeInstall.h"
#include "tools/ToolPlacement.h"
#include "tools/ToolsFolder.h"
#include "tools/ZipToolExtract.h"

#include "devsupport/FakeRelease.h"
#include "devsupport/LoopbackHttpServer.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace {

const QString kRepository = QStringLiteral("denoland/deno");

// A stand-in deno answering --version, padded with text that does not compress, so its zip
// arrives in many pieces.
QByteArray denoScript(const QString &version, int exitCode = 0)
{
    // 32 KiB of bytes from a fixed seed, so every call with the same version and exit code yields
    // identical bytes; fillRange counts quint32 words, so size / 4 = 8192 words fill the whole
    // buffer.
    QByteArray padding(32 * 1024, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(padding.data()), padding.size() / 4);
    // The first echo is the line the installer's self-test reads. The padding goes out as hex
    // after a '#' on the last line, so the shell never runs it and the script grows to about 64
    // KiB of text.
    return "#!/bin/sh\necho 'deno " + version.toUtf8() + " (stable, release, x86_64-unknown-linux-gnu)'\necho 'v8 14.0'\nexit "
           + QByteArray::number(exitCode) + "\n#" + padding.toHex() + '\n';
}

// One member of a zip built by zipOf. An empty linkTarget means a regular file with content;
// otherwise the entry is a symbolic link and its content is ignored.
struct ZipEntry {
    QByteArray name;
    QByteArray content;
    QByteArray linkTarget; // makes the entry a symbolic link
};

// A zip made here with libarchive's writer.
QByteArray zipOf(const QList<ZipEntry> &entries)
{
    archive *writer = archive_write_new();
    archive_write_set_format_zip(writer);
    // The whole archive is written into this fixed 4 MiB buffer, so every entry together must fit
    // in it. libarchive reports the bytes it actually used in used, and the buffer is cut to that
    // size before returning.
    QByteArray zip(4 * 1024 * 1024, '\0');
    size_t used = 0;
    archive_write_open_memory(writer, zip.data(), size_t(zip.size()), &used);
    for (const ZipEntry &item : entries) {
        archive_entry *entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.constData());
        if (item.linkTarget.isEmpty()) {
            // Regular entries get mode 0755, so an unpacked deno can be run for its self-test.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0755);
            archive_entry_set_size(entry, item.content.size());
        } else {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink(entry, item.linkTarget.constData());
        }
        archive_write_header(writer, entry);
        // Link entries carry only their target in the header, so no data is written for them.
        if (item.linkTarget.isEmpty())
            archive_write_data(writer, item.content.constData(), size_t(item.content.size()));
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
    zip.truncate(qsizetype(used));
    return zip;
}

class RuntimeInstallTest : public ::testing::Test {
protected:
    // Each test starts from a 2.3.1 runtime. The failure cases compare against these bytes and
    // this version, and the downgrade case relies on 2.3.1 being newer than 2.3.0.
    void SetUp() override
    {
        current_ = denoScript(QStringLiteral("2.3.1"));
        writeFile(folder_.runtimePath(), current_);
        // Both are set to owner-only 0700, the mode the tools folder gets when it is created, so
        // the existing runtime is an own executable tool.
        ASSERT_EQ(::chmod(QFile::encodeName(folder_.runtimePath()).constData(), 0700), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder_.path()).constData(), 0700), 0);
    }

    // Serves the zip under the runtime asset name, plus a sidecar holding its SHA-256 line. The
    // checksum and transport cases change one of these two files after building.
    static FakeRelease release(const QString &tag, const QByteArray &zip)
    {
        const QString name = runtimeAssetName();
        return {kRepository, tag, {{name, zip}, {name + QStringLiteral(".sha256sum"), sha256Line(zip, name)}}};
    }

    std::optional<ToolOutcome> run(const LoopbackHttpServer &server)
    {
        ToolUpdateOptions options;
        options.folder = folder_;
        options.source = ReleaseSource::at(server.base());
        // A one-second stall limit keeps a transfer that stops part way, as in the truncated zip
        // case, from holding the test.
        options.stallTimeoutSeconds = 1;
        RuntimeInstall install(options);
        std::optional<ToolOutcome> end;
        // The callback writes into end by reference, so install and end must outlive the wait
        // below. If the install never ends within 60 seconds, an empty optional is returned.
        install.OnEnd = [&end](ToolUpdate *, const ToolOutcome &outcome) { end = outcome; };
        install.Start();
        EXPECT_TRUE(waitUntil([&end] { return end.has_value(); }, 60000));
        return end;
    }

    TestFolders world_;
    ToolsFolder folder_{world_.root() + QStringLiteral("tools")};
    QByteArray current_;
};

} // namespace

TEST_F(RuntimeInstallTest, AGoodReleaseIsUnpackedAndInstalledKeepingThePrevious)
{
    LoopbackHttpServer server;
    const QByteArray newer = denoScript(QStringLiteral("2.5.6"));
    release(QStringLiteral("v2.5.6"), zipOf({{"deno", newer}})).serve(server);
    const std::optional<ToolOutcome> end = run(server);
    ASSERT_TRUE(end && end->ok()) << (end ? end->reason.toStdString() : "no end");
    EXPECT_EQ(end->version, QStringLiteral("2.5.6"));
    EXPECT_EQ(readFile(folder_.runtimePath()), newer);
    EXPECT_EQ(readFile(folder_.runtimePath() + QStringLiteral(".previous")), current_);
    EXPECT_TRUE(folder_.runtimeUsable());

    // Revert swaps current and previous, so the first call restores 2.3.1 and the second brings
    // 2.5.6 back.
    ASSERT_TRUE(revertManagedTool(folder_, ManagedTool::Runtime).ok());
    EXPECT_EQ(readFile(folder_.runtimePath()), current_);
    ASSERT_TRUE(revertManagedTool(folder_, ManagedTool::Runtime).ok());
    EXPECT_EQ(readFile(folder_.runtimePath()), newer);
}

TEST_F(RuntimeInstallTest, EveryFailureNamesItsStepAndLeavesTheCurrentRuntimeAsItWas)
{
    const QByteArray good = denoScript(QStringLiteral("2.5.6"));
    struct Case {
        const char *name;
        std::function<FakeRelease()> offered;
        ToolFailure expected;
    };
    const QString asset = runtimeAssetName();
    // Each case offers one defect and names the step expected to fail. A path escape, a link, an
    // extra or nested entry, or non-zip bytes fail unpacking. A wrong sidecar or digest fails the
    // checksum, and a cut transfer, a 404 and an oversized announced length fail the download. A
    // deno below 2.3.0 or one exiting 1 fails the self-test, and a release older than the
    // installed 2.3.1 is a downgrade.
    const Case cases[] = {
        {"entry ../deno", [&] { return release(QStringLiteral("v2.5.6"), zipOf({{"../deno", good}})); }, ToolFailure::Unpack},
        {"entry deno is a symlink", [&] { return release(QStringLiteral("v2.5.6"), zipOf({{"deno", {}, "/bin/sh"}})); }, ToolFailure::Unpack},
        {"another entry beside deno", [&] { return release(QStringLiteral("v2.5.6"), zipOf({{"deno", good}, {"README", "hi"}})); }, ToolFailure::Unpack},
        {"entry in a folder", [&] { return release(QStringLiteral("v2.5.6"), zipOf({{"bin/deno", good}})); }, ToolFailure::Unpack},
        {"not a zip", [&] { return release(QStringLiteral("v2.5.6"), "plain bytes"); }, ToolFailure::Unpack},
        {"wrong sidecar checksum", [&] {
             FakeRelease r = release(QStringLiteral("v2.5.6"), zipOf({{"deno", good}}));
             r.file(asset + QStringLiteral(".sha256sum"))->body = sha256Line("other", asset);
             return r;
         }, ToolFailure::Checksum},
        {"digest mismatch", [&] {
             FakeRelease r = release(QStringLiteral("v2.5.6"), zipOf({{"deno", good}}));
             // The release's declared digest is set to 64 'f' digits, which does not match the
             // zip, while the sidecar stays correct.
             r.file(asset)->digest = QStringLiteral("sha256:") + QString(64, u'f');
             return r;
         }, ToolFailure::Checksum},
        {"truncated zip", [&] {
             FakeRelease r = release(QStringLiteral("v2.5.6"), zipOf({{"deno", good}}));
             r.file(asset)->route.dropAfter = 1000;
             return r;
         }, ToolFailure::Network},
        {"zip 404", [&] {
             FakeRelease r = release(QStringLiteral("v2.5.6"), zipOf({{"deno", good}}));
             r.file(asset)->route.status = 404;
             return r;
         }, ToolFailure::HttpStatus},
        {"zip above the limit", [&] {
             FakeRelease r = release(QStringLiteral("v2.5.6"), zipOf({{"deno", good}}));
             // Only the announced size exceeds kMaxSize, by one. The body served is still the
             // small zip, so the refusal comes from the announced value.
             r.file(asset)->announcedSize = RuntimeInstall::kMaxSize + 1;
             return r;
         }, ToolFailure::Size},
        {"deno older than 2.3.0", [&] { return release(QStringLiteral("v2.5.6"), zipOf({{"deno", denoScript(QStringLiteral("2.2.9"))}})); }, ToolFailure::SelfTest},
        {"deno exits 1", [&] { return release(QStringLiteral("v2.5.6"), zipOf({{"deno", denoScript(QStringLiteral("2.5.6"), 1)}})); }, ToolFailure::SelfTest},
        {"older release", [&] { return release(QStringLiteral("v2.3.0"), zipOf({{"deno", denoScript(QStringLiteral("2.3.0"))}})); }, ToolFailure::Downgrade},
    };
    // All cases share one fixture, so each case's checks also show that earlier cases left nothing
    // behind.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer server;
        c.offered().serve(server);
        const std::optional<ToolOutcome> end = run(server);
        ASSERT_TRUE(end);
        // Failures are compared by name, so a mismatch prints readable text next to the reason.
        EXPECT_EQ(toolFailureName(end->failure), toolFailureName(c.expected)) << end->reason.toStdString();
        EXPECT_EQ(readFile(folder_.runtimePath()), current_);
        EXPECT_FALSE(QFile::exists(folder_.runtimePath() + QStringLiteral(".previous")));
        // Hidden entries are listed too, so any staging folder or temporary file left in the tools
        // folder fails this check; only the runtime folder may remain.
        EXPECT_EQ(QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("runtime")});
        // Running the kept runtime shows it still executes and reports 2.3.1, not only that its
        // bytes match.
        QProcess deno;
        deno.start(folder_.runtimePath(), {QStringLiteral("--version")});
        ASSERT_TRUE(deno.waitForFinished(30000));
        EXPECT_TRUE(deno.readAllStandardOutput().startsWith("deno 2.3.1"));
    }
}

TEST(ZipToolExtract, AnEntryLargerThanAllowedIsRefusedAndNothingIsLeft)
{
    TestFolders world;
    // A single 300 KiB entry, against which the limit passed to extractZipEntry is checked.
    const QByteArray zip = zipOf({{"deno", QByteArray(300 * 1024, 'd')}});
    writeFile(world.root() + QStringLiteral("deno.zip"), zip);
    const int zipFd = ::open(QFile::encodeName(world.root() + QStringLiteral("deno.zip")).constData(), O_RDONLY | O_CLOEXEC);
    const int folderFd = ::open(QFile::encodeName(world.root()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // 100 KiB is below 300 KiB, so the entry is refused as Size and no partial out file may
    // remain.
    EXPECT_EQ(extractZipEntry(zipFd, QStringLiteral("deno"), 100 * 1024, folderFd, QStringLiteral("out")).failure, ToolFailure::Size);
    EXPECT_FALSE(QFile::exists(world.root() + QStringLiteral("out")));
    // A limit equal to the entry's size is accepted, so the bound is inclusive.
    EXPECT_TRUE(extractZipEntry(zipFd, QStringLiteral("deno"), 300 * 1024, folderFd, QStringLiteral("out")).ok());
    EXPECT_EQ(readFile(world.root() + QStringLiteral("out")).size(), 300 * 1024);
    // out now exists from the previous call, and extraction refuses it as Install rather than
    // overwriting it.
    EXPECT_EQ(extractZipEntry(zipFd, QStringLiteral("deno"), 300 * 1024, folderFd, QStringLiteral("out")).failure, ToolFailure::Install)
        << "an existing file is never written through";
    ::close(zipFd);
    ::close(folderFd);
}
