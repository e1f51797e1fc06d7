// A 20 MiB direct download from a loopback server limited to 2 MiB/s, against
// "curl --limit-rate 2M" on the same file in the same run: how far each achieved rate (the median
// of 5 interleaved rounds) lies from the limit.
#include "CurlSeconds.h"
#include "Median.h"
#include "http/HTTPGet.h"
#include "devsupport/LoopbackHttpServer.h"
#include "devsupport/TransferToEnd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kSize = 20LL * 1024 * 1024;
constexpr qint64 kLimit = 2LL * 1024 * 1024; // bytes per second
constexpr int kRounds = 5;

double getterSeconds(const QString &url, const QString &target)
{
    THTTPGet getter;
    getter.URL = url;
    getter.FileName = target;
    getter.MaxReceiveSpeed = kLimit;
    QElapsedTimer clock;
    clock.start();
    const bool succeeded = transferToEnd(getter, true);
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
    HttpRoute file{200, QByteArray(kSize, 'v')};
    file.pieceSize = 256 * 1024;
    server.route("/file.bin", file);
    const QString url = server.url(QStringLiteral("/file.bin"));

    // libcurl's limiter lets a transfer run ahead now and then on a loaded machine, curl's own
    // included: the median of interleaved rounds is what a user sees.
    std::vector<double> oursRates, referenceRates;
    for (int round = 0; round < kRounds; ++round) {
        oursRates.push_back(kSize / getterSeconds(url, folder.filePath(QStringLiteral("ours.bin"))));
        referenceRates.push_back(kSize / curlSeconds(url, folder.filePath(QStringLiteral("curl.bin")), kSize,
                                                     {QStringLiteral("--limit-rate"), QStringLiteral("2M")}));
        std::printf("round %d: THTTPGet %.3f MiB/s, curl %.3f MiB/s\n", round + 1, oursRates.back() / (1024.0 * 1024.0),
                    referenceRates.back() / (1024.0 * 1024.0));
    }
    const double ours = median(oursRates);
    const double reference = median(referenceRates);
    const double oursError = std::abs(ours / kLimit - 1);
    const double referenceError = std::abs(reference / kLimit - 1);
    const double mib = 1024.0 * 1024.0;
    std::printf("limit: %.2f MiB/s\n", kLimit / mib);
    std::printf("THTTPGet: %.3f MiB/s, %.1f%% from the limit\n", ours / mib, oursError * 100);
    std::printf("curl --limit-rate 2M: %.3f MiB/s, %.1f%% from the limit\n", reference / mib, referenceError * 100);
    std::printf("RESULT speed_limit_error ratio=%.3f goal<=0.15\n", oursError);
    return 0;
}
