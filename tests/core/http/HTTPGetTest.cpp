/*
 * Tests THTTPGet end to end against LoopbackHttpServer and, for TLS, an openssl s_server child
 * process. Events hooks every callback of one getter, logs them in order and counts the ends, so a
 * test can compare the full sequence. getterFor makes a getter aimed at a loopback path that
 * writes into target. Each test starts a request with GetFile or GetString and then spins through
 * waitUntil until an end is seen. The cases cover progress, bodies without length, error statuses,
 * aborts, schemes, redirects, stalls, unreachable hosts, certificates and getters destroyed
 * mid-transfer.
 */
#include "http/HTTPGet.h"

#include "devsupport/LoopbackHttpServer.h"
#include "support/TestFolders.h"

#include <QCoreApplication>
#include <QDir>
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
    // The bytes repeat a to z, so any shifted or dropped piece in a saved file shows up in the
    // comparison.
    QByteArray body(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        body[i] = char('a' + i % 26);
    return body;
}

// Everything one request reports, in order.
struct Events {
    explicit Events(THTTPGet &getter)
    {
        // All four callbacks are replaced. Each end callback increments ends, so a value above one
        // means a request ended twice.
        getter.OnProgress = [this](THTTPGet *, qint64 total, qint64 readed) {
            progress.append({total, readed});
            // Progress is logged as read/total.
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
    // Progress is reported cumulatively, 2050, 4100 and then 5000, each against the announced
    // 5000, followed by done with the size.
    EXPECT_EQ(events.log, (QStringList{u"progress 2050/5000"_qs, u"progress 4100/5000"_qs, u"progress 5000/5000"_qs,
                                       u"done 5000"_qs}));
    EXPECT_EQ(readFile(target), body);
    EXPECT_FALSE(getter->IsBusy());
    // The request asks for no caching and sends a browser-style User-Agent.
    EXPECT_TRUE(server.lastRequestHead().contains("Cache-Control: no-cache"));
    EXPECT_TRUE(server.lastRequestHead().contains("User-Agent: Mozilla/5.0 (Windows NT 10.0"));
}

TEST_F(HTTPGetTest, BodyWithoutLengthIsKeptButFails)
{
    const QByteArray body = bodyOf(9000);
    // Sent without Content-Length in pieces of 1000 bytes, so every progress report has a total of
    // 0.
    server.route("/chunked", {200, body, false, 1000});
    auto getter = getterFor(u"/chunked"_qs);
    Events events(*getter);
    getter->GetFile();
    ASSERT_TRUE(events.waitForEnd());
    // The whole body is written to the file, yet the request ends in an error.
    EXPECT_EQ(events.log.last(), u"error"_qs);
    EXPECT_EQ(readFile(target), body);
    ASSERT_FALSE(events.progress.isEmpty());
    for (const auto &piece : events.progress)
        EXPECT_EQ(piece.first, 0);

    auto binary = getterFor(u"/chunked"_qs);
    binary->FileName = world.root() + u"binary.bin"_qs;
    // With BinaryData set, the same unknown-length body ends in an error with no progress reported
    // and no file left.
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
    // The 404 body is still written to the file while the request fails.
    EXPECT_EQ(readFile(target), QByteArray("<html>gone</html>"));
}

TEST_F(HTTPGetTest, AbortDuringTheBody)
{
    HttpRoute slow{200, bodyOf(40000)};
    slow.pieceSize = 2000;
    // 20 pieces, 100 ms apart, give the abort time to land mid-body.
    slow.pieceDelayMs = 100;
    server.route("/slow", slow);
    auto getter = getterFor(u"/slow"_qs);
    Events events(*getter);
    getter->GetFile();
    getter->GetFile(); // busy: nothing happens
    ASSERT_TRUE(waitUntil([&] { return !events.progress.isEmpty(); }));
    // Abort comes after the first progress report and must produce exactly one end, an error.
    getter->Abort();
    ASSERT_TRUE(events.waitForEnd());
    // A further 300 ms would let a late second end show up in ends.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(events.ends, 1);
    EXPECT_EQ(events.log.last(), u"error"_qs);
    // The part already received stays on disk after Abort.
    const qint64 kept = QFileInfo(target).size();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 40000);
    // The second GetFile sent no request of its own.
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
            // A URL with nothing after the host is not valid.
            EXPECT_FALSE(url.valid()) << qPrintable(c.url);
        }
    }

    server.route("/plain", {200, "plain"});
    auto secure = getterFor(QString());
    // Upper-case HTTPS still selects TLS.
    secure->URL = QStringLiteral("HTTPS://127.0.0.1:%1/plain").arg(server.port());
    Events secureEvents(*secure);
    secure->GetFile();
    ASSERT_TRUE(secureEvents.waitForEnd());
    EXPECT_EQ(secureEvents.log.last(), u"error"_qs); // TLS against a plain server

    auto plain = getterFor(QString());
    // Upper-case HTTP connects in plain text and receives the 5-byte body.
    plain->URL = QStringLiteral("HTTP://127.0.0.1:%1/plain").arg(server.port());
    Events plainEvents(*plain);
    plain->GetFile();
    ASSERT_TRUE(plainEvents.waitForEnd());
    EXPECT_EQ(plainEvents.log.last(), u"done 5"_qs);
}

TEST_F(HTTPGetTest, RedirectsFollowedOnlyToWebAddresses)
{
    server.route("/target", {200, "arrived"});
    // The last field is the redirect's Location. The first route points back at /target on the
    // same server.
    server.route("/moved", {302, "", true, 1024, 0, -1, false, server.url(u"/target"_qs).toUtf8()});
    // A Location with a file: scheme must not be followed.
    server.route("/to-file", {302, "", true, 1024, 0, -1, false, "file:///etc/passwd"});
    auto getter = getterFor(u"/moved"_qs);
    Events events(*getter);
    getter->GetFile();
    ASSERT_TRUE(events.waitForEnd());
    // 7 is the length of "arrived", which comes from the redirect's target.
    EXPECT_EQ(events.log.last(), u"done 7"_qs);
    EXPECT_EQ(readFile(target), QByteArray("arrived"));

    auto refused = getterFor(u"/to-file"_qs);
    refused->FileName = world.root() + u"refused.bin"_qs;
    Events refusedEvents(*refused);
    refused->GetFile();
    ASSERT_TRUE(refusedEvents.waitForEnd());
    EXPECT_EQ(refusedEvents.log.last(), u"error"_qs);
    // The refused redirect leaves no text from the local file in the output.
    EXPECT_FALSE(readFile(refused->FileName).contains("root:"));
}

TEST_F(HTTPGetTest, StalledServerEndsInFailure)
{
    HttpRoute stalled{200, bodyOf(10000)};
    // The first route stops sending after 3000 of 10000 bytes. The silent route answers nothing at
    // all.
    stalled.stallAfter = 3000;
    server.route("/stall", stalled);
    HttpRoute silent;
    silent.silent = true;
    server.route("/silent", silent);
    for (const QString &path : {u"/stall"_qs, u"/silent"_qs}) {
        SCOPED_TRACE(qPrintable(path));
        auto getter = getterFor(path);
        // With a 2-second stall limit, failure is expected between 1.5 s and 10 s after the start.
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
    // Listening and then closing yields a loopback port that nothing serves.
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
    // No file is created when the connection fails.
    EXPECT_FALSE(QFileInfo::exists(target));
}

// openssl's test server on a free loopback port with a certificate of its own for the given
// subject names; it answers the first client that completes a handshake with a fixed response.
class TlsServer {
public:
    // Creates a one-day self-signed RSA certificate for the given subjectAltName in folder, picks
    // a port by briefly listening on it, starts s_server there, and waits for ACCEPT. A failure at
    // any step leaves ready_ false.
    TlsServer(const QString &folder, const QString &names) : certificate_(folder + u"cert.pem"_qs)
    {
        const QString key = folder + u"key.pem"_qs;
        QProcess request;
        request.start(u"openssl"_qs, {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"rsa:2048"_qs, u"-nodes"_qs, u"-keyout"_qs,
                                      key, u"-out"_qs, certificate_, u"-days"_qs, u"1"_qs, u"-subj"_qs,
                                      u"/CN=vellora test"_qs, u"-addext"_qs, u"subjectAltName="_qs + names});
        ready_ = request.waitForFinished(60000) && request.exitStatus() == QProcess::NormalExit
            && request.exitCode() == 0;
        QTcpServer probe;
        ready_ = ready_ && probe.listen(QHostAddress::LocalHost);
        port_ = probe.serverPort();
        probe.close();
        process_.start(u"openssl"_qs, {u"s_server"_qs, u"-accept"_qs, QStringLiteral("127.0.0.1:%1").arg(port_),
                                       u"-cert"_qs, certificate_, u"-key"_qs, key});
        // It says ACCEPT once it listens; a probing connection would take the response instead.
        QByteArray said;
        // Output accumulates until ACCEPT appears or the process stops. The final state check
        // turns an early exit into not ready.
        ready_ = ready_ && process_.waitForStarted() && waitUntil([this, &said] {
            said += process_.readAllStandardOutput();
            return said.contains("ACCEPT") || process_.state() != QProcess::Running;
        }) && process_.state() == QProcess::Running;
    }
    ~TlsServer()
    {
        // Killing and waiting ensures no s_server outlives the test.
        process_.kill();
        process_.waitForFinished();
    }

    bool ready() const { return ready_; }
    // Read by the server once a client has completed its handshake.
    void answer(const QByteArray &response) { process_.write(response); }
    QString url(const QString &path) const { return QStringLiteral("https://127.0.0.1:%1").arg(port_) + path; }
    const QString &certificate() const { return certificate_; }

private:
    QString certificate_;
    quint16 port_ = 0;
    QProcess process_;
    bool ready_ = false;
};

TEST_F(HTTPGetTest, UntrustedCertificateRefused)
{
    SKIP_OR_FAIL_UNLESS(!QStandardPaths::findExecutable(u"openssl"_qs).isEmpty(), "openssl is not installed");
    TlsServer tls(world.root(), u"IP:127.0.0.1"_qs);
    ASSERT_TRUE(tls.ready());
    // The response is queued before connecting. The certificate is not trusted, so only an error
    // may result.
    tls.answer("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
    auto getter = getterFor(QString());
    getter->URL = tls.url(u"/"_qs);
    Events events(*getter);
    getter->GetFile();
    ASSERT_TRUE(events.waitForEnd());
    EXPECT_EQ(events.log, QStringList{u"error"_qs});
}

TEST_F(HTTPGetTest, SecureRequestsVerifyPeerAndHostAndStaySecure)
{
    SKIP_OR_FAIL_UNLESS(!QStandardPaths::findExecutable(u"openssl"_qs).isEmpty(), "openssl is not installed");
    server.route("/plain", {200, "plain text"});
    const QByteArray redirect = "HTTP/1.1 302 Found\r\nLocation: " + server.url(u"/plain"_qs).toUtf8()
        + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    const struct {
        const char *name;
        QString names;
        QByteArray response;
        QString outcome;
    } cases[] = {
        {"trusted certificate for the host", u"IP:127.0.0.1"_qs,
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello", u"done 5"_qs},
        {"trusted certificate for another host", u"DNS:elsewhere.example"_qs,
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello", u"error"_qs},
        {"redirect to plain http", u"IP:127.0.0.1"_qs, redirect, u"error"_qs},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestFolders own;
        TlsServer tls(own.root(), c.names);
        ASSERT_TRUE(tls.ready());
        tls.answer(c.response);
        auto getter = getterFor(QString());
        getter->URL = tls.url(u"/start"_qs);
        // Exactly this server's certificate is trusted, so the subject name and the redirect alone
        // decide each outcome.
        getter->TrustedCertificates = tls.certificate();
        Events events(*getter);
        getter->GetFile();
        ASSERT_TRUE(events.waitForEnd());
        EXPECT_EQ(events.log.last(), c.outcome);
    }
    // The redirect to plain http never reached the loopback server.
    EXPECT_EQ(server.requests("/plain"), 0);
}

TEST_F(HTTPGetTest, StringRequest)
{
    // The UTF-8 bytes for é must decode to "café".
    server.route("/text", {200, "caf\xC3\xA9"});
    auto getter = getterFor(u"/text"_qs);
    Events events(*getter);
    getter->GetString();
    ASSERT_TRUE(events.waitForEnd());
    EXPECT_EQ(events.text, u"café"_qs);
    // A string request writes no file, even with FileName set.
    EXPECT_FALSE(QFileInfo::exists(target));
}

// Counts this process's threads through Linux's /proc/self/task, which has one entry per thread.
int threadCount()
{
    return int(QDir(u"/proc/self/task"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The transfer belongs to its getter: once the getter is gone, its worker is gone too.
TEST_F(HTTPGetTest, DestroyedGetterLeavesNoTransferBehind)
{
    HttpRoute slow{200, bodyOf(400000)};
    slow.pieceSize = 1000;
    slow.pieceDelayMs = 20;
    server.route("/slow", slow);
    // The server's own handler thread for the request is counted at the start as well.
    HttpRoute quick{200, "x"};
    server.route("/quick", quick);
    // The warm-up request runs first, so the thread count taken below already includes the
    // server's handler thread.
    auto warmUp = getterFor(u"/quick"_qs);
    Events warmUpEvents(*warmUp);
    warmUp->GetFile();
    ASSERT_TRUE(warmUpEvents.waitForEnd());
    warmUp.reset();
    const int before = threadCount();
    {
        auto getter = getterFor(u"/slow"_qs);
        int calls = 0;
        getter->OnProgress = [&calls](THTTPGet *, qint64, qint64) { ++calls; };
        getter->GetFile();
        ASSERT_TRUE(waitUntil([&calls] { return calls > 0; }));
        // While the transfer runs, it uses a thread beyond the starting count.
        EXPECT_GT(threadCount(), before);
    }
    EXPECT_LE(threadCount(), before + 1); // at most the server's thread, still sending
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
    // Once the getter is destroyed mid-body, no progress or error callback may arrive during the
    // next 1.5 s.
    const int seen = calls;
    waitUntil([] { return false; }, 1500);
    EXPECT_EQ(calls, seen);
}

} // namespace
