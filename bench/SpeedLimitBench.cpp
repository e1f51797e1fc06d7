// A 20 MiB direct download from a loopback server limited to 2 MiB/s, against
// "curl --limit-rate 2M" on the same file in the same run: how far each achieved rate lies from
// the limit.
#include "CurlSeconds.h"
#include "http/HTTPGet.h"
#include "devsupport/LoopbackHttpServer.h"
#include "devsupport/TransferToEnd.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

namespace {

constexpr qint64 kSize = 20LL * 1024 * 1024;
constexpr qint64 kLimit = 2LL * 1024 * 1024; // bytes per second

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

    const double ours = kSize / getterSeconds(url, folder.filePath(QStringLiteral("ours.bin")));
    const double reference = kSize / curlSeconds(url, folder.filePath(QStringLiteral("curl.bin")), kSize,
                                                   {QStringLiteral("--limit-rate"), QStringLiteral("2M")});
    const double oursError = std::abs(ours / kLimit - 1);
    const double referenceError = std::abs(reference / kLimit - 1);
    const double mib = 1024.0 * 1024.0;
    std::printf("limit: %.2f MiB/s\n", kLimit / mib);
    std::printf("THTTPGet: %.3f MiB/s, %.1f%% from the limit\n", ours / mib, oursError * 100);
    std::printf("curl --limit-rate 2M: %.3f MiB/s, %.1f%% from the limit\n", reference / mib, referenceError * 100);
    std::printf("RESULT speed_limit_error ratio=%.3f goal<=0.15\n", oursError);
    return 0;
}
