#include "http/HTTPGet.h"

#include "devsupport/LoopbackHttpServer.h"
#include "support/TestFolders.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray bodyOf(qsizetype size)
{
    QByteArray body(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        body[i] = char('a' + i % 26);
    return body;
}

// Everything one request reports, in order.
struct Events {
    explicit Events(THTTPGet &getter)
    {
        getter.OnProgress = [this](THTTPGet *, qint64 total, qint64 readed) {
            progress.append({total, readed});
            log << QStringLiteral("progress %1/%2").arg(readed).arg(total);
        };
        getter.OnDoneFile = [this](THTTPGet *, const QString &, qint64 size) {
            log << QStringLiteral("done %1").arg(size);
            ++ends;
        };
        getter.OnDoneString = [this](THTTPGet *, const QString &result) {
            text = result;
            log << u"done string"_qs;
            ++ends;
        };
        getter.OnError = [this](THTTPGet *) {
            log << u"error"_qs;
            ++ends;
        };
    }
    bool waitForEnd(int timeoutMs = 15000) { return waitUntil([this] { return ends > 0; }, timeoutMs); }

    QList<QPair<qint64, qint64>> progress;
    QStringList log;
    QString text;
    int ends = 0;
};

class HTTPGetTest : public ::testing::Test {
protected:
    TestFolders world;
    LoopbackHttpServer server;
    QString target = world.root() + u"download.bin"_qs;

    std::unique_ptr<THTTPGet> getterFor(const QString &path)
    {
        auto getter = std::make_unique<THTTPGet>();
        getter->URL = server.url(path);
        getter->FileName = target;
        return getter;
    }
};

TEST_F(HTTPGetTest, BodyWithLengthReportsEveryPieceThenDone)
{
    const QByteArray body = bodyOf(5000);
    server.route("/file", {200, body});
    auto getter = getterFor(u"/file"_qs);
    Events events(*getter);
    getter->GetFile();
    ASSERT_TRUE(events.waitForEnd());
    EXPECT_EQ(events.log, (QStringList{u"progress 2050/5000"_qs, u"progress 4100/5000"_qs, u"progress 5000/5000"_qs,
                                       u"done 5000"_qs}));
    EXPECT_EQ(readFile(target), body);
    EXPECT_FALSE(getter->IsBusy());
    EXPECT_TRUE(server.lastRequestHead().contains("Cache-Control: no-cache"));
    EXPECT_TRUE(server.lastRequestHead().contains("User-Agent: Mozilla/5.0 (Windows NT 10.0"));
}

TEST_F(HTTPGetTest, BodyWithoutLengthIsKeptButFails)
{
    const QByteArray body = bodyOf(9000);
    server.route("/chunked", {200, body, false, 1000});
    auto getter = getterFor(u"/chunked"_qs);
    Events events(*getter);
    getter->GetFile();
    ASSERT_TRUE(events.waitForEnd());
    EXPECT_EQ(events.log.last(), u"error"_qs);
    EXPECT_EQ(readFile(target), body);
    ASSERT_FALSE(events.progress.isEmpty());
    for (const auto &piece : events.progress)
        EXPECT_EQ(piece.first, 0);

    auto binary = getterFor(u"/chunked"_qs);
    binary->FileName = world.root() + u"binary.bin"_qs;
    binary->BinaryData = true;
    Events binaryEvents(*binary);
    binary->GetFile();
    ASSERT_TRUE(binaryEvents.waitForEnd());
    EXPECT_EQ(binaryEvents.log, QStringList{u"error"_qs});
    EXPECT_FALSE(QFileInfo::exists(binary->FileName));
}

TEST_F(HTTPGetTest, ErrorStatusIsAFailure)
{
    server.route("/missing", {404, "<html>gone</html>"});
    auto getter = getterFor(u"/missing"_qs);
    Events events(*getter);
    getter->GetFile();
    ASSERT_TRUE(events.waitForEnd());
    EXPECT_EQ(events.log.last(), u"error"_qs);
    EXPECT_EQ(readFile(target), QByteArray("<html>gone</html>"));
}

TEST_F(HTTPGetTest, AbortDuringTheBody)
{
    HttpRoute slow{200, bodyOf(40000)};
    slow.pieceSize = 2000;
    slow.pieceDelayMs = 100;
    server.route("/slow", slow);
    auto getter = getterFor(u"/slow"_qs);
    Events events(*getter);
    getter->GetFile();
    getter->GetFile(); // busy: nothing happens
    ASSERT_TRUE(waitUntil([&] { return !events.progress.isEmpty(); }));
    getter->Abort();
    ASSERT_TRUE(events.waitForEnd());
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(events.ends, 1);
    EXPECT_EQ(events.log.last(), u"error"_qs);
    const qint64 kept = QFileInfo(target).size();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 40000);
    EXPECT_EQ(server.requests("/slow"), 1);
}

TEST_F(HTTPGetTest, SchemeIsReadWithoutRegardToCase)
{
    const struct {
        QString url;
        bool secure;
        QString host;
        QString path;
    } cases[] = {
        {u"HTTPS://www.example.com/a?b=1"_qs, true, u"www.example.com"_qs, u"/a?b=1"_qs},
        {u"http://h:8080/x"_qs, false, u"h:8080"_qs, u"/x"_qs},
        {u"ftp://host/file"_qs, false, u"ost"_qs, u"/file"_qs}, // any other scheme: 7 characters dropped
        {u"https://nohostpath"_qs, true, QString(), QString()},
    };
    for (const auto &c : cases) {
        const RequestUrl url = splitRequestUrl(c.url);
        EXPECT_EQ(url.secure, c.secure) << qPrintable(c.url);
        if (!c.path.isEmpty()) {
            EXPECT_EQ(url.host, c.host);
            EXPECT_EQ(url.objectPath, c.path);
        } else {
            EXPECT_FALSE(url.valid()) << qPrintable(c.url);
        }
    }

    server.route("/plain", {200, "plain"});
    auto secure = getterFor(QString());
    secure->URL = QStringLiteral("HTTPS://127.0.0.1:%1/plain").arg(server.port());
    Events secureEvents(*secure);
    secure->GetFile();
    ASSERT_TRUE(secureEvents.waitForEnd());
    EXPECT_EQ(secureEvents.log.last(), u"error"_qs); // TLS against a plain server

    auto plain = getterFor(QString());
    plain->URL = QStringLiteral("HTTP://127.0.0.1:%1/plain").arg(server.port());
    Events plainEvents(*plain);
    plain->GetFile();
    ASSERT_TRUE(plainEvents.waitForEnd());
    EXPECT_EQ(plainEvents.log.last(), u"done 5"_qs);
}

TEST_F(HTTPGetTest, RedirectsFollowedOnlyToWebAddresses)
{
    server.route("/target", {200, "arrived"});
    server.route("/moved", {302, "", true, 1024, 0, -1, false, server.url(u"/target"_qs).toUtf8()});
    server.route("/to-file", {302, "", true, 1024, 0, -1, false, "file:///etc/passwd"});
    auto getter = getterFor(u"/moved"_qs);
    Events events(*getter);
    getter->GetFile();
    ASSERT_TRUE(events.waitForEnd());
    EXPECT_EQ(events.log.last(), u"done 7"_qs);
    EXPECT_EQ(readFile(target), QByteArray("arrived"));

    auto refused = getterFor(u"/to-file"_qs);
    refused->FileName = world.root() + u"refused.bin"_qs;
    Events refusedEvents(*refused);
    refused->GetFile();
    ASSERT_TRUE(refusedEvents.waitForEnd());
    EXPECT_EQ(refusedEvents.log.last(), u"error"_qs);
    EXPECT_FALSE(readFile(refused->FileName).contains("root:"));
}

TEST_F(HTTPGetTest, StalledServerEndsInFailure)
{
    HttpRoute stalled{200, bodyOf(10000)};
    stalled.stallAfter = 3000;
    server.route("/stall", stalled);
    HttpRoute silent;
    silent.silent = true;
    server.route("/silent", silent);
    for (const QString &path : {u"/stall"_qs, u"/silent"_qs}) {
        SCOPED_TRACE(qPrintable(path));
        auto getter = getterFor(path);
        getter->StallTimeout = 2;
        Events events(*getter);
        QElapsedTimer clock;
        clock.start();
        getter->GetFile();
        ASSERT_TRUE(events.waitForEnd(15000));
        EXPECT_EQ(events.log.last(), u"error"_qs);
        EXPECT_GE(clock.elapsed(), 1500);
        EXPECT_LT(clock.elapsed(), 10000);
    }
}

TEST_F(HTTPGetTest, UnreachableServerFails)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    auto getter = getterFor(QString());
    getter->URL = QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort);
    Events events(*getter);
    getter->GetFile();
    ASSERT_TRUE(events.waitForEnd());
    EXPECT_EQ(events.log, QStringList{u"error"_qs});
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(HTTPGetTest, UntrustedCertificateRefused)
{
    if (QStandardPaths::findExecutable(u"openssl"_qs).isEmpty())
        GTEST_SKIP() << "openssl is not installed";
    const QString key = world.root() + u"key.pem"_qs;
    const QString certificate = world.root() + u"cert.pem"_qs;
    ASSERT_EQ(QProcess::execute(u"openssl"_qs, {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"rsa:2048"_qs, u"-nodes"_qs,
                                               u"-keyout"_qs, key, u"-out"_qs, certificate, u"-days"_qs, u"1"_qs,
                                               u"-subj"_qs, u"/CN=127.0.0.1"_qs}),
              0);
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    QProcess tlsServer;
    tlsServer.start(u"openssl"_qs, {u"s_server"_qs, u"-accept"_qs, QStringLiteral("127.0.0.1:%1").arg(port), u"-cert"_qs,
                                    certificate, u"-key"_qs, key, u"-www"_qs, u"-quiet"_qs});
    ASSERT_TRUE(tlsServer.waitForStarted());
    ASSERT_TRUE(waitUntil([port] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(100);
    }));

    auto getter = getterFor(QString());
    getter->URL = QStringLiteral("https://127.0.0.1:%1/").arg(port);
    Events events(*getter);
    getter->GetFile();
    ASSERT_TRUE(events.waitForEnd());
    EXPECT_EQ(events.log, QStringList{u"error"_qs});
    tlsServer.kill();
    tlsServer.waitForFinished();
}

TEST_F(HTTPGetTest, WaitingFetchKeepsTheEventLoopServiced)
{
    HttpRoute slow{200, bodyOf(6000)};
    slow.pieceSize = 1000;
    slow.pieceDelayMs = 80;
    server.route("/slow", slow);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(20);
    auto getter = getterFor(u"/slow"_qs);
    getter->WaitThread = true;
    Events events(*getter);
    getter->GetFile();
    EXPECT_EQ(events.ends, 1); // the end report has run when GetFile returns
    EXPECT_EQ(events.log.last(), u"done 6000"_qs);
    EXPECT_GE(ticks, 10);
}

TEST_F(HTTPGetTest, WaitingFetchEndsWhenTheApplicationQuits)
{
    server.route("/silent", HttpRoute{.silent = true});
    auto getter = getterFor(u"/silent"_qs);
    getter->WaitThread = true;
    // Quitting leaves every event loop returning at once; the wait must give up, not spin.
    QTimer::singleShot(200, [] { QCoreApplication::exit(0); });
    getter->GetFile();
    EXPECT_FALSE(getter->LastResult());
    EXPECT_FALSE(getter->IsBusy());
    // Event loops of the later tests run again.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

TEST_F(HTTPGetTest, StringRequest)
{
    server.route("/text", {200, "caf\xC3\xA9"});
    auto getter = getterFor(u"/text"_qs);
    Events events(*getter);
    getter->GetString();
    ASSERT_TRUE(events.waitForEnd());
    EXPECT_EQ(events.text, u"café"_qs);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(HTTPGetTest, DestroyedDuringARequest)
{
    HttpRoute slow{200, bodyOf(100000)};
    slow.pieceSize = 1000;
    slow.pieceDelayMs = 20;
    server.route("/slow", slow);
    int calls = 0;
    {
        auto getter = getterFor(u"/slow"_qs);
        getter->OnProgress = [&calls](THTTPGet *, qint64, qint64) { ++calls; };
        getter->OnError = [&calls](THTTPGet *) { ++calls; };
        getter->GetFile();
        ASSERT_TRUE(waitUntil([&calls] { return calls > 0; }));
    }
    const int seen = calls;
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(calls, seen);
}

} // namespace
