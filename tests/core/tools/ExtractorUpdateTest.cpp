/*
 * Tests how the managed extractor is updated. ExtractorUpdate fetches a release description and
 * its assets from a LoopbackHttpServer serving a FakeRelease, then checks the signature of the
 * sums file against a test keyring. It checks the downloaded asset against those sums and rejects
 * downgrades. The new file's --version output serves as a self-test before it is installed, and
 * the old file is kept as .previous. Each test starts from a working current extractor in a
 * ToolsFolder; after any failure, expectCurrentUnchanged checks that this file, its reported
 * version and the folder's contents are as they were. Other tests cover the built tool's commands,
 * ReleaseSource address rules, AssetFetch redirects and gpg status parsing.
 */
#include "tools/AssetFetch.h"
#include "tools/ExtractorUpdate.h"
#include "tools/SignatureCheck.h"
#include "tools/ToolPlacement.h"
#include "tools/ToolsFolder.h"

#include "devsupport/FakeRelease.h"
#include "devsupport/LoopbackHttpServer.h"
#include "devsupport/TestSigningKey.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <optional>

namespace {

const QString kRepository = QStringLiteral("yt-dlp/yt-dlp");
const QString kZipapp = QStringLiteral("yt-dlp");
const QString kSums = QStringLiteral("SHA2-256SUMS");
const QString kSignature = QStringLiteral("SHA2-256SUMS.sig");
// kInUse is the version of the extractor the fixture installs, and kNewer is the version each
// offered release carries.
const QString kInUse = QStringLiteral("2025.10.22");
const QString kNewer = QStringLiteral("2025.11.12");

// A stand-in extractor: answers --version like yt-dlp, padded so the download takes pieces.
QByteArray extractorScript(const QString &printed, int exitCode = 0)
{
    // The script exits before the '#' line, so the 200 KiB of padding is never run. It does make
    // the file large enough that the 50000-byte cut-offs and the 64 KiB size limit below strike
    // mid-download.
    return "#!/bin/sh\necho " + printed.toUtf8() + "\nexit " + QByteArray::number(exitCode) + "\n#"
           + QByteArray(200 * 1024, 'p') + '\n';
}

// Made once per test program and ended with the suite, its gpg agent included.
std::unique_ptr<TestSigningKey> &keyHolder()
{
    // A function-local static makes one key for the whole program; TearDownTestSuite resets it,
    // which also ends its gpg agent.
    static std::unique_ptr<TestSigningKey> key;
    return key;
}

TestSigningKey &signingKey()
{
    // The key is created on first use, so a program that never asks for it makes none.
    if (!keyHolder())
        keyHolder() = std::make_unique<TestSigningKey>();
    return *keyHolder();
}

class ExtractorUpdateTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { keyHolder().reset(); }

    void SetUp() override
    {
        // When the key could not be made, each test stops here, with the key's own error as the
        // message.
        SKIP_OR_FAIL_UNLESS(signingKey().valid(), signingKey().error().toStdString());
        current_ = extractorScript(kInUse);
        writeFile(folder_.extractorPath(), current_);
        // Without owner execute permission the current extractor could not answer --version in
        // expectCurrentUnchanged.
        ASSERT_EQ(::chmod(QFile::encodeName(folder_.extractorPath()).constData(), 0700), 0);
    }

    // A release of the zipapp, its sums and their signature, all correct.
    FakeRelease release(const QString &tag, const QByteArray &asset)
    {
        // The sums hold another asset's line first, so the update must find the zipapp's line by
        // name rather than take the first one.
        const QByteArray sums = sha256Line("other", QStringLiteral("yt-dlp_linux")) + sha256Line(asset, kZipapp);
        return {kRepository, tag, {{kZipapp, asset}, {kSums, sums}, {kSignature, signingKey().sign(sums)}}};
    }

    ToolUpdateOptions options() const
    {
        ToolUpdateOptions options;
        options.folder = folder_;
        // Every download goes to this fixture's server; the failure cases swap in a server of
        // their own.
        options.source = ReleaseSource::at(server_.base());
        options.keyring = signingKey().keyringPath();
        // A one-second stall timeout ends the stalled cases quickly instead of waiting out a
        // longer limit.
        options.stallTimeoutSeconds = 1;
        return options;
    }

    std::optional<ToolOutcome> run()
    {
        ExtractorUpdate update(options());
        std::optional<ToolOutcome> end;
        update.OnEnd = [&end](ToolUpdate *, const ToolOutcome &outcome) { end = outcome; };
        update.Start();
        // Returns nullopt when OnEnd has not fired within 60 seconds, and the EXPECT records that
        // failure.
        EXPECT_TRUE(waitUntil([&end] { return end.has_value(); }, 60000));
        return end;
    }

    void expectCurrentUnchanged()
    {
        EXPECT_EQ(readFile(folder_.extractorPath()), current_);
        QProcess extractor;
        extractor.start(folder_.extractorPath(), {QStringLiteral("--version")});
        ASSERT_TRUE(extractor.waitForFinished(30000));
        EXPECT_EQ(extractor.readAllStandardOutput().trimmed(), kInUse.toUtf8());
        // A failed update must not leave a .previous file, a staging folder or a state file
        // behind.
        EXPECT_FALSE(QFile::exists(folder_.extractorPath() + QStringLiteral(".previous")));
        const QStringList left = QDir(folder_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Only the extractor's own file may remain in the tools folder.
        EXPECT_EQ(left, QStringList{kZipapp}) << "no staging folder or state left behind";
    }

    TestFolders world_;
    // The tools folder sits under the test's own root, in the same data-home layout the
    // application uses.
    ToolsFolder folder_{world_.root() + QStringLiteral("data/Quenfield/Vellora/tools")};
    LoopbackHttpServer server_;
    QByteArray current_;
};

} // namespace

TEST_F(ExtractorUpdateTest, AGoodReleaseIsInstalledKeepingThePreviousAndRevertingTwiceReturnsToTheStart)
{
    const QByteArray newer = extractorScript(kNewer);
    release(kNewer, newer).serve(server_);
    // The whole update, from download to self-test and install, runs against one correct release.
    const std::optional<ToolOutcome> end = run();
    ASSERT_TRUE(end && end->ok()) << (end ? end->reason.toStdString() : "no end");
    EXPECT_EQ(end->version, kNewer);
    EXPECT_EQ(readFile(folder_.extractorPath()), newer);
    EXPECT_EQ(readFile(folder_.extractorPath() + QStringLiteral(".previous")), current_);
    EXPECT_TRUE(folder_.extractorUsable());
    // The tools state records the newly installed version as current.
    EXPECT_EQ(ToolsState::read(folder_).entry(ManagedTool::Extractor).current.version, kNewer);

    // A revert swaps the current file with .previous, so a second revert brings the newer file
    // back.
    ASSERT_TRUE(revertManagedTool(folder_, ManagedTool::Extractor).ok());
    EXPECT_EQ(readFile(folder_.extractorPath()), current_);
    ASSERT_TRUE(revertManagedTool(folder_, ManagedTool::Extractor).ok());
    EXPECT_EQ(readFile(folder_.extractorPath()), newer);

    // Offered again, the same release is up to date and changes nothing.
    const std::optional<ToolOutcome> again = run();
    ASSERT_TRUE(again && again->ok());
    EXPECT_TRUE(again->upToDate);
    EXPECT_EQ(readFile(folder_.extractorPath() + QStringLiteral(".previous")), current_);
}

TEST_F(ExtractorUpdateTest, EveryFailureNamesItsStepAndLeavesTheCurrentExtractorAsItWas)
{
    // Each case spoils a correct release in exactly one way and names the failure kind that must
    // result.
    struct Case {
        const char *name;
        std::function<void(FakeRelease &)> spoil;
        ToolFailure expected;
    };
    const Case cases[] = {
        {"sums changed after signing", [](FakeRelease &r) { r.file(kSums)->body += sha256Line("x", QStringLiteral("extra")); }, ToolFailure::Signature},
        {"signature of other data", [](FakeRelease &r) { r.file(kSignature)->body = signingKey().sign("other data"); }, ToolFailure::Signature},
        {"signature is garbage", [](FakeRelease &r) { r.file(kSignature)->body = "not a signature"; }, ToolFailure::Signature},
        {"wrong checksum line", [](FakeRelease &r) {
             // A re-signed sums file whose zipapp line holds another file's checksum passes the
             // signature step and fails on the checksum.
             const QByteArray sums = sha256Line("something else", kZipapp);
             r.file(kSums)->body = sums;
             r.file(kSignature)->body = signingKey().sign(sums);
         }, ToolFailure::Checksum},
        {"asset missing from the sums", [](FakeRelease &r) {
             // The sums are re-signed but name only the other asset, so the zipapp has no line to
             // check against.
             const QByteArray sums = sha256Line(r.file(kZipapp)->body, QStringLiteral("yt-dlp_linux"));
             r.file(kSums)->body = sums;
             r.file(kSignature)->body = signingKey().sign(sums);
         }, ToolFailure::Checksum},
        {"digest mismatch", [](FakeRelease &r) { r.file(kZipapp)->digest = QStringLiteral("sha256:") + QString(64, u'0'); }, ToolFailure::Checksum},
        {"truncated asset", [](FakeRelease &r) { r.file(kZipapp)->route.dropAfter = 50000; }, ToolFailure::Network},
        {"size above the limit in the release", [](FakeRelease &r) { r.file(kZipapp)->announcedSize = ExtractorUpdate::kMaxSize + 1; }, ToolFailure::Size},
        {"size above the limit when served", [](FakeRelease &r) { r.file(kZipapp)->body = QByteArray(ExtractorUpdate::kMaxSize + 1, 'x'); r.file(kZipapp)->announcedSize = 1000; }, ToolFailure::Size},
        {"asset 404", [](FakeRelease &r) { r.file(kZipapp)->route.status = 404; }, ToolFailure::HttpStatus},
        {"release 500", [](FakeRelease &r) { r.descriptionRoute.status = 500; r.descriptionRoute.body = "oops"; }, ToolFailure::HttpStatus},
        {"stalled asset", [](FakeRelease &r) { r.file(kZipapp)->route.stallAfter = 1000; }, ToolFailure::Network},
        {"stalled release", [](FakeRelease &r) { r.descriptionRoute.silent = true; r.descriptionRoute.body = "x"; }, ToolFailure::Network},
        {"older signed release", [](FakeRelease &r) {
             // A signed release older than kInUse must be refused as a downgrade.
             const QByteArray older = extractorScript(QStringLiteral("2025.09.01"));
             const QByteArray sums = sha256Line(older, kZipapp);
             r = {kRepository, QStringLiteral("2025.09.01"), {{kZipapp, older}, {kSums, sums}, {kSignature, signingKey().sign(sums)}}};
         }, ToolFailure::Downgrade},
        {"self-test prints another version", [](FakeRelease &r) {
             // The release says kNewer, but the file prints another version, so the self-test does
             // not match.
             const QByteArray other = extractorScript(QStringLiteral("2025.11.11"));
             const QByteArray sums = sha256Line(other, kZipapp);
             r = {kRepository, kNewer, {{kZipapp, other}, {kSums, sums}, {kSignature, signingKey().sign(sums)}}};
         }, ToolFailure::SelfTest},
        {"self-test exits 1", [](FakeRelease &r) {
             // This file prints the right version but exits with 1, and the self-test rejects it
             // on the exit code alone.
             const QByteArray failing = extractorScript(kNewer, 1);
             const QByteArray sums = sha256Line(failing, kZipapp);
             r = {kRepository, kNewer, {{kZipapp, failing}, {kSums, sums}, {kSignature, signingKey().sign(sums)}}};
         }, ToolFailure::SelfTest},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh server for each case keeps one case's spoiled routes from reaching the next.
        LoopbackHttpServer server;
        FakeRelease offered = release(kNewer, extractorScript(kNewer));
        c.spoil(offered);
        offered.serve(server);
        ToolUpdateOptions options = this->options();
        options.source = ReleaseSource::at(server.base());
        ExtractorUpdate update(options);
        std::optional<ToolOutcome> end;
        update.OnEnd = [&end](ToolUpdate *, const ToolOutcome &outcome) { end = outcome; };
        update.Start();
        ASSERT_TRUE(waitUntil([&end] { return end.has_value(); }, 60000));
        // Comparing names makes a mismatch print readable failure kinds; the reason goes with it.
        EXPECT_EQ(toolFailureName(end->failure), toolFailureName(c.expected)) << end->reason.toStdString();
        EXPECT_FALSE(end->reason.isEmpty());
        // Every failure, wherever it struck, must leave the current extractor as it was.
        expectCurrentUnchanged();
    }
}

TEST_F(ExtractorUpdateTest, AFullDiskDuringTheDownloadChangesNothingAndIsNamed)
{
    release(kNewer, extractorScript(kNewer)).serve(server_);
    // The 64 KiB limit is below the 200 KiB asset. It lasts only until the child has started, so
    // the test process itself is never limited.
    QProcess tool;
    {
        // The child inherits the limit and the ignored signal: a write past it fails with
        // "File too large", as on a full disk.
        FileSizeLimit limit(64 * 1024);
        tool.start(QStringLiteral(VELLORA_TOOL), {QStringLiteral("update-extractor"), QStringLiteral("--api"), server_.base(),
                                                 QStringLiteral("--keyring"), signingKey().keyringPath(),
                                                 QStringLiteral("--into"), folder_.path()});
        ASSERT_TRUE(tool.waitForStarted(30000));
    }
    ASSERT_TRUE(tool.waitForFinished(120000));
    EXPECT_NE(tool.exitCode(), 0);
    // The tool must exit with a nonzero code and report disk-full on standard error.
    EXPECT_TRUE(tool.readAllStandardError().contains("disk-full"));
    expectCurrentUnchanged();
}

TEST_F(ExtractorUpdateTest, VelloraToolUpdatesAndRevertsTheExtractorInAFolder)
{
    const QByteArray newer = extractorScript(kNewer);
    release(kNewer, newer).serve(server_);
    // Runs the built tool with the given arguments, optionally keeps its standard error, and
    // returns its exit code.
    const auto tool = [](const QStringList &arguments, QByteArray *errors = nullptr) {
        QProcess process;
        process.start(QStringLiteral(VELLORA_TOOL), arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        if (errors)
            *errors = process.readAllStandardError();
        return process.exitCode();
    };
    EXPECT_EQ(tool({QStringLiteral("update-extractor"), QStringLiteral("--api"), server_.base(), QStringLiteral("--keyring"),
                    signingKey().keyringPath(), QStringLiteral("--into"), folder_.path()}), 0);
    EXPECT_EQ(readFile(folder_.extractorPath()), newer);
    // revert-tool extractor puts the file from before the update back in place.
    EXPECT_EQ(tool({QStringLiteral("revert-tool"), QStringLiteral("extractor"), QStringLiteral("--into"), folder_.path()}), 0);
    EXPECT_EQ(readFile(folder_.extractorPath()), current_);
    QByteArray errors;
    // No managed runtime was ever installed here, so reverting the runtime must fail with a
    // message.
    EXPECT_NE(tool({QStringLiteral("revert-tool"), QStringLiteral("runtime"), QStringLiteral("--into"), folder_.path()}, &errors), 0);
    EXPECT_FALSE(errors.isEmpty());
}

TEST(ReleaseSource, PlainHttpOnlyToThisComputerAndTheRealServiceOnlyFromItsOwnHosts)
{
    const ReleaseSource local = ReleaseSource::at(QStringLiteral("http://127.0.0.1:8080/"));
    EXPECT_TRUE(local.baseAllowed());
    EXPECT_EQ(local.latestReleaseUrl(kRepository), QStringLiteral("http://127.0.0.1:8080/repos/yt-dlp/yt-dlp/releases/latest"));
    EXPECT_TRUE(local.assetAllowed(QStringLiteral("http://localhost:9/x")));
    EXPECT_TRUE(local.assetAllowed(QStringLiteral("http://[::1]:9/x")));
    EXPECT_FALSE(local.assetAllowed(QStringLiteral("http://example.org/x")));
    EXPECT_FALSE(local.assetAllowed(QStringLiteral("ftp://127.0.0.1/x")));
    EXPECT_TRUE(local.assetAllowed(QStringLiteral("https://example.org/x")));
    EXPECT_FALSE(ReleaseSource::at(QStringLiteral("http://example.org")).baseAllowed());

    // A base of the public API resolves to the same asset hosts as the standard source. Those
    // hosts accept only HTTPS, and other hosts are refused.
    const ReleaseSource real = ReleaseSource::standard();
    EXPECT_EQ(ReleaseSource::at(QStringLiteral("https://api.github.com/")).assetHosts, real.assetHosts);
    EXPECT_TRUE(real.assetAllowed(QStringLiteral("https://github.com/yt-dlp/yt-dlp/releases/download/2025.11.12/yt-dlp")));
    EXPECT_TRUE(real.assetAllowed(QStringLiteral("https://objects.githubusercontent.com/github-production-release-asset/1")));
    EXPECT_FALSE(real.assetAllowed(QStringLiteral("https://evil.example/yt-dlp")));
    EXPECT_FALSE(real.assetAllowed(QStringLiteral("http://github.com/yt-dlp")));
}

TEST(ReleaseSource, ARedirectToAnAddressNotAllowedIsNotFollowed)
{
    LoopbackHttpServer server;
    server.route("/asset", {302, "moved", true, 16 * 1024, 0, -1, false, server.url(QStringLiteral("/elsewhere")).replace(QStringLiteral("127.0.0.1"), QStringLiteral("localhost")).toUtf8()});
    server.route("/elsewhere", {200, "payload"});
    AssetFetch fetch;
    std::optional<ToolOutcome> end;
    fetch.OnEnd = [&end](AssetFetch *, const ToolOutcome &outcome) { end = outcome; };
    fetch.Start({server.url(QStringLiteral("/asset")), -1, 1024, ReleaseSource{server.base(), {QStringLiteral("127.0.0.1")}}, 5});
    ASSERT_TRUE(waitUntil([&end] { return end.has_value(); }, 30000));
    EXPECT_EQ(end->failure, ToolFailure::Network);
    EXPECT_TRUE(end->reason.contains(QStringLiteral("not allowed"))) << end->reason.toStdString();
    // The redirect is refused before any request is made, so the target is never contacted.
    EXPECT_EQ(server.requests("/elsewhere"), 0);
}

TEST(SignatureCheck, OnlyAValidSignatureOfTheKeyringsKeyWithoutSignedTextIsAccepted)
{
    const QStringList keys{QStringLiteral("AAAA1111")};
    // These are gpg status lines. The last field of VALIDSIG is the one checked against the
    // keyring's fingerprints.
    const QByteArray valid = "[GNUPG:] NEWSIG\n[GNUPG:] GOODSIG 1111 Release\n"
                             "[GNUPG:] VALIDSIG BBBB2222 2025-11-12 1762905600 0 4 0 22 10 00 AAAA1111\n";
    QString reason;
    // Acceptance needs exit status 0, a VALIDSIG whose last field is a listed key, no PLAINTEXT
    // line, and lines that begin with "[GNUPG:]".
    EXPECT_TRUE(signatureAccepted(0, valid, keys, &reason)) << reason.toStdString();
    EXPECT_FALSE(signatureAccepted(1, valid, keys, &reason)) << "exit status counts";
    EXPECT_FALSE(signatureAccepted(0, valid, {QStringLiteral("CCCC3333")}, &reason)) << "another key";
    EXPECT_FALSE(signatureAccepted(0, "[GNUPG:] GOODSIG 1111 Release\n", keys, &reason)) << "no VALIDSIG";
    // A PLAINTEXT line means the signature carries signed text of its own, and its reason says so.
    EXPECT_FALSE(signatureAccepted(0, valid + "[GNUPG:] PLAINTEXT 62 0 \n", keys, &reason));
    EXPECT_TRUE(reason.contains(QStringLiteral("signed text")));
    EXPECT_FALSE(signatureAccepted(0, "VALIDSIG x x x x x x x x x AAAA1111\n", keys, &reason)) << "not a status line";
}

TEST_F(ExtractorUpdateTest, TheKeyringsFingerprintIsTheOneGpgShows)
{
    QProcess gpg;
    gpg.start(QStringLiteral("gpg"), {QStringLiteral("--batch"), QStringLiteral("--with-colons"), QStringLiteral("--show-keys"),
                                      signingKey().keyringPath()});
    ASSERT_TRUE(gpg.waitForFinished(60000));
    QString shown;
    // In gpg's colon format, the tenth field of the first fpr record is the primary key's
    // fingerprint.
    for (const QByteArray &line : gpg.readAllStandardOutput().split('\n')) {
        if (line.startsWith("fpr:")) {
            shown = QString::fromLatin1(line.split(':').value(9));
            break;
        }
    }
    // keyringFingerprints must read the same single fingerprint from the keyring file as gpg
    // shows.
    EXPECT_EQ(keyringFingerprints(readFile(signingKey().keyringPath())), QStringList{shown});
}

TEST(SignatureCheck, TheShippedKeyringHoldsTheReleaseSigningKey)
{
    QProcess gpg;
    gpg.start(QStringLiteral("gpg"), {QStringLiteral("--batch"), QStringLiteral("--with-colons"), QStringLiteral("--show-keys"),
                                      QStringLiteral(SIGNING_KEY_ASC)});
    ASSERT_TRUE(gpg.waitForFinished(60000));
    QStringList shown;
    for (const QByteArray &line : gpg.readAllStandardOutput().split('\n')) {
        // Only the first fpr record is kept, which is the primary key.
        if (line.startsWith("fpr:") && shown.isEmpty())
            shown << QString::fromLatin1(line.split(':').value(9));
    }
    ASSERT_FALSE(shown.isEmpty());
    // The binary keyring shipped in the application folder must hold the same primary key as the
    // armoured key given by SIGNING_KEY_ASC.
    EXPECT_EQ(keyringFingerprints(readFile(QStringLiteral(VELLORA_APP_DIR "/yt-dlp-release-signing.gpg"))), shown);
}
