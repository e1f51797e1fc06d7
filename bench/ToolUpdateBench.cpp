// Fetching a 60 MiB extractor with its release description, sums and signature from a loopback
// server and verifying it (signature and checksums, no self-test), against curl for the same
// four addresses followed by sha256sum and gpgv, in the same run: median of 5 interleaved rounds.
#include "tools/ExtractorUpdate.h"

#include "devsupport/FakeRelease.h"
#include "devsupport/LoopbackHttpServer.h"
#include "devsupport/TestSigningKey.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// 60 MiB is 62,914,560 bytes, a multiple of 4, as the fill in main needs.
constexpr qint64 kSize = 60LL * 1024 * 1024;
constexpr int kRounds = 5;
const QString kAsset = QStringLiteral("yt-dlp");
const QString kSums = QStringLiteral("SHA2-256SUMS");
const QString kSignature = QStringLiteral("SHA2-256SUMS.sig");

// Runs one verify-only ExtractorUpdate against the loopback server and blocks in a local event
// loop until OnEnd quits it. It returns wall seconds whether the update succeeded or not; a
// failure is only printed.
double oursSeconds(const QString &base, const QString &keyring, const QString &folder)
{
    ToolUpdateOptions options;
    options.folder = ToolsFolder(folder);
    options.source = ReleaseSource::at(base);
    options.keyring = keyring;
    options.versionInUse = QStringLiteral("2000.01.01");
    options.verifyOnly = true;
    ExtractorUpdate update(options);
    QEventLoop loop; // this program has nothing else to do while it waits
    bool ok = false;
    update.OnEnd = [&](ToolUpdate *, const ToolOutcome &outcome) {
        ok = outcome.ok();
        if (!ok)
            std::printf("ours failed at %s: %s\n", qPrintable(toolFailureName(outcome.failure)), qPrintable(outcome.reason));
        loop.quit();
    };
    QElapsedTimer clock;
    clock.start();
    update.Start();
    loop.exec();
    return clock.nsecsElapsed() / 1e9;
}

// Waits with no time limit. A failure to finish or a non-zero exit gives false, and output is then
// left untouched.
bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return false;
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

// The folder is emptied and recreated before the clock starts, so deleting it is not counted.
// Because each step is joined with ok &&, nothing runs after the first failure, yet the elapsed
// time is still returned.
double referenceSeconds(const QString &base, const QString &tag, const QString &keyring, const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const auto url = [&](const QString &name) { return base + QStringLiteral("/download/%1/%2").arg(tag, name); };
    QElapsedTimer clock;
    clock.start();
    bool ok = run(QStringLiteral("curl"), {QStringLiteral("-sf"), QStringLiteral("-o"), folder + QStringLiteral("/release.json"),
                                           base + QStringLiteral("/repos/yt-dlp/yt-dlp/releases/latest")});
    for (const QString &name : {kSums, kSignature, kAsset})
        ok = ok && run(QStringLiteral("curl"), {QStringLiteral("-sf"), QStringLiteral("-o"), folder + u'/' + name, url(name)});
    QByteArray sum;
    ok = ok && run(QStringLiteral("sha256sum"), {folder + u'/' + kAsset}, &sum);
    // Checks the signature over the sums file with the test keyring; --status-fd 1 sends the
    // status lines to standard output.
    ok = ok && run(QStringLiteral("gpgv"), {QStringLiteral("--keyring"), keyring, QStringLiteral("--status-fd"), QStringLiteral("1"),
                                            folder + u'/' + kSignature, folder + u'/' + kSums});
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (!ok)
        std::printf("reference failed\n");
    return seconds;
}

// Sorts a copy. With 5 values index 2 is the middle; with an even count the upper middle is taken,
// and an empty vector makes at() throw.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    TestSigningKey key;
    // Without a signing key neither side can verify, so the run stops with exit code 1.
    if (!key.valid()) {
        std::printf("no signing key: %s\n", qPrintable(key.error()));
        return 1;
    }
    QByteArray asset(kSize, Qt::Uninitialized);
    // Fills 62,914,560 / 4 = 15,728,640 words, which covers every byte. The fixed seed 19 makes
    // the asset identical on every run.
    QRandomGenerator(19).fillRange(reinterpret_cast<quint32 *>(asset.data()), asset.size() / 4);
    const QByteArray sums = sha256Line(asset, kAsset);
    const QString tag = QStringLiteral("2025.11.12");
    // The signature is made over the same sums bytes that are served, so asset, sums and signature
    // agree with one another.
    FakeRelease release{QStringLiteral("yt-dlp/yt-dlp"), tag, {{kAsset, asset}, {kSums, sums}, {kSignature, key.sign(sums)}}};
    // 1 << 20 is 1,048,576 bytes.
    release.file(kAsset)->route.pieceSize = 1 << 20;
    LoopbackHttpServer server;
    release.serve(server);

    QTemporaryDir work;
    std::vector<double> ours, reference;
    // The rounds alternate ours and the reference, so drift in machine load affects both alike.
    for (int round = 0; round < kRounds; ++round) {
        ours.push_back(oursSeconds(server.base(), key.keyringPath(), work.filePath(QStringLiteral("tools"))));
        reference.push_back(referenceSeconds(server.base(), tag, key.keyringPath(), work.filePath(QStringLiteral("reference"))));
    }
    const double oursMedian = median(ours);
    const double referenceMedian = median(reference);
    std::printf("ExtractorUpdate (fetch, hash, fsync, gpgv, checksums): %.3f s\n", oursMedian);
    std::printf("curl x4 + sha256sum + gpgv: %.3f s\n", referenceMedian);
    // A ratio below 1 means ours was faster. 1.2 s against 1.0 s gives 1.20, within the printed
    // goal of at most 1.3.
    std::printf("RESULT tool_update_fetch ratio=%.2f goal<=1.3\n", oursMedian / referenceMedian);
    return 0;
}
