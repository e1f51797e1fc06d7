// GetFile of a 256 MiB file from a loopback server, with OnProgress assigned, against
// "curl -s -o" of the same file in the same run.
#include "CurlSeconds.h"
#include "http/HTTPGet.h"
#include "devsupport/LoopbackHttpServer.h"
#include "devsupport/TransferToEnd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// 256 × 1024 × 1024 = 268,435,456 bytes. The served body, the size check on the downloaded file
// and the MB/s figure all use this one value, so changing it rescales all three together.
constexpr qint64 kSize = 256LL * 1024 * 1024;

// Times one download through the getter and returns its wall seconds. The progress callback only
// increments progressCalls and never resets it, so the caller must zero it before each run to
// count a single run's reports.
double getterSeconds(const QString &url, const QString &target, long &progressCalls)
{
    THTTPGet getter;
    getter.URL = url;
    getter.FileName = target;
    bool succeeded = false;
    getter.OnProgress = [&progressCalls](THTTPGet *, qint64, qint64) { ++progressCalls; };
    // succeeded turns true only when OnDoneFile is called. A run without that call, or one that
    // leaves a file of another size, prints the failure but still returns its time.
    getter.OnDoneFile = [&succeeded](THTTPGet *, const QString &, qint64) { succeeded = true; };
    QElapsedTimer clock;
    clock.start();
    transferToEnd(getter, true);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (!succeeded || QFile(target).size() != kSize)
        std::printf("getter: the download failed\n");
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    LoopbackHttpServer server;
    HttpRoute big{200, QByteArray(kSize, 'v')};
    big.pieceSize = 1 << 20;
    server.route("/big.bin", big);
    const QString url = server.url(QStringLiteral("/big.bin"));

    // Both start at 1e9 seconds so that the first round's time replaces them through std::min.
    // After the loop each holds the fastest of the three rounds.
    double ours = 1e9, reference = 1e9;
    long progressCalls = 0;
    for (int round = 0; round < 3; ++round) {
        // Zeroed each round, so the printed count comes from the last round, which need not be the
        // fastest one.
        progressCalls = 0;
        ours = std::min(ours, getterSeconds(url, folder.filePath(QStringLiteral("ours.bin")), progressCalls));
        reference = std::min(reference, curlSeconds(url, folder.filePath(QStringLiteral("curl.bin")), kSize));
    }
    // Decimal megabytes: 268,435,456 / 1e6 ≈ 268.4 MB, so a best time of 2 s prints about 134
    // MB/s.
    const double mb = kSize / 1e6;
    std::printf("THTTPGet: %.0f MB/s (%ld progress reports)\n", mb / ours, progressCalls);
    std::printf("curl -s -o: %.0f MB/s\n", mb / reference);
    std::printf("goal: at least 125 MB/s and within 1.5x of curl's time\n");
    // The ratio of best times, ours over curl's. For example, 2.0 s against 1.6 s prints 1.25,
    // which is within the 1.5 goal.
    std::printf("RESULT http_get_file ratio=%.2f goal<=1.5\n", ours / reference);
    return 0;
}
