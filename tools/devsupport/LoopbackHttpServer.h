#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// How the test server answers one path.
struct HttpRoute {
    int status = 200;
    QByteArray body;
    bool contentLength = true; // otherwise the body is sent chunked
    int pieceSize = 16 * 1024;
    int pieceDelayMs = 0;      // pause after each piece of the body
    qint64 stallAfter = -1;    // send this many body bytes, then hold the connection silently
    bool silent = false;       // accept the request and never answer
    QByteArray location;       // Location header, for redirects
    qint64 dropAfter = -1;     // send this many body bytes, then close the connection
};

// A small HTTP/1.1 server on 127.0.0.1 for tests and benchmarks. It answers each request on a
// thread of its own from a table of routes and stops, closing every connection, when destroyed.
class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    void route(const QByteArray &path, const HttpRoute &route);
    quint16 port() const { return port_; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    QString url(const QString &path) const { return base() + path; }
    int requests(const QByteArray &path) const;
    QByteArray lastRequestHead() const;

private:
    void acceptLoop();
    void serve(int client);
    bool pause(int milliseconds) const; // false when the server stops

    int listener_ = -1;
    int stopEvent_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    QMap<QByteArray, HttpRoute> routes_;
    QMap<QByteArray, int> counts_;
    QByteArray lastHead_;
    std::vector<std::thread> handlers_;
    std::thread acceptor_;
};
