/*
 * Serves canned HTTP answers on a kernel-chosen loopback port. The constructor binds the socket
 * and starts an accept thread. Each accepted connection then gets its own thread, which reads the
 * request head and looks up a route under the mutex. The same mutex guards the request counts and
 * the last head. The answer goes out in pieces shaped by the route's piece size, delay, stall and
 * drop settings. One eventfd, written once by the destructor and never reset, wakes every poll and
 * pause so that waiting threads end before the sockets close.
 */
#include "devsupport/LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

namespace {

bool sendAll(int socket, const char *data, qint64 length)
{
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE
        // that would end the process.
        const ssize_t sent = ::send(socket, data, size_t(length), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        length -= sent;
    }
    return true;
}

QByteArray reason(int status)
{
    // Only the reason phrase depends on this table; any other status still goes out with its own
    // number and the word "Status".
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The zeroed address leaves the port at 0, so bind lets the kernel choose a free one, and
    // getsockname reads it back into port_.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(listener_, 64);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
    stopEvent_ = ::eventfd(0, EFD_CLOEXEC);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // Set before the eventfd is written, so that when acceptLoop's poll wakes it finds stopping_
    // already true and leaves.
    stopping_ = true;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopEvent_, &one, sizeof one);
    acceptor_.join();
    // handlers_ is only appended to on the acceptor thread, so after that thread is joined the
    // list no longer grows.
    for (std::thread &handler : handlers_)
        handler.join();
    ::close(listener_);
    ::close(stopEvent_);
}

void LoopbackHttpServer::route(const QByteArray &path, const HttpRoute &route)
{
    std::lock_guard lock(mutex_);
    routes_[path] = route;
}

int LoopbackHttpServer::requests(const QByteArray &path) const
{
    std::lock_guard lock(mutex_);
    return counts_.value(path);
}

QByteArray LoopbackHttpServer::lastRequestHead() const
{
    std::lock_guard lock(mutex_);
    return lastHead_;
}

bool LoopbackHttpServer::pause(int milliseconds) const
{
    pollfd wait{stopEvent_, POLLIN, 0};
    // Returns true only when the full time passed with no stop signal. With -1 it waits until the
    // destructor writes the eventfd and then returns false.
    return ::poll(&wait, 1, milliseconds) == 0;
}

void LoopbackHttpServer::acceptLoop()
{
    pollfd waits[2] = {{listener_, POLLIN, 0}, {stopEvent_, POLLIN, 0}};
    while (!stopping_) {
        // After a stop the eventfd stays readable, so this continue returns straight to the
        // stopping_ check.
        if (::poll(waits, 2, -1) <= 0 || waits[1].revents)
            continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        handlers_.emplace_back([this, client] {
            serve(client);
            ::close(client);
        });
    }
}

void LoopbackHttpServer::serve(int client)
{
    QByteArray head;
    char buffer[4096];
    // Each read may wait at most 10 s. A stop, a timeout or a closed peer ends the connection
    // without an answer.
    while (!head.contains("\r\n\r\n")) {
        pollfd waits[2] = {{client, POLLIN, 0}, {stopEvent_, POLLIN, 0}};
        if (::poll(waits, 2, 10000) <= 0 || waits[1].revents)
            return;
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        head.append(buffer, got);
        // Request methods begin with an uppercase letter, so any other first byte ends the
        // connection at once.
        if (!std::isupper(static_cast<unsigned char>(head.at(0))))
            return; // not HTTP (a TLS greeting, for one)
    }
    const QByteArray requestLine = head.left(head.indexOf("\r\n"));
    const QList<QByteArray> parts = requestLine.split(' ');
    const QByteArray target = parts.size() > 1 ? parts.at(1) : QByteArray("/");
    // The query is cut off for counting and fallback lookup. For "/watch?v=x", counts_["/watch"]
    // is increased, and a route for "/watch?v=x" wins over one for "/watch".
    const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));

    HttpRoute route;
    {
        std::lock_guard lock(mutex_);
        lastHead_ = head;
        ++counts_[path];
        if (routes_.contains(target))
            route = routes_.value(target);
        else if (routes_.contains(path))
            route = routes_.value(path);
        else
            route = HttpRoute{404, "<html>not found</html>"};
    }
    // A silent route holds the connection open until the server stops, then closes it without
    // sending a byte.
    if (route.silent) {
        pause(-1);
        return;
    }

    QByteArray response = "HTTP/1.1 " + QByteArray::number(route.status) + ' ' + reason(route.status) + "\r\n";
    if (!route.location.isEmpty())
        response += "Location: " + route.location + "\r\n";
    response += route.contentLength ? "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n"
                                    : QByteArray("Transfer-Encoding: chunked\r\n");
    response += "Connection: close\r\n\r\n";
    if (!sendAll(client, response.constData(), response.size()))
        return;

    qint64 sent = 0;
    while (sent < route.body.size()) {
        // With body 100, pieceSize 16384 and stallAfter 40, the first piece is capped at 40. The
        // next round finds sent == 40 and holds. dropAfter works the same way, but the connection
        // closes instead.
        if (route.stallAfter >= 0 && sent >= route.stallAfter) {
            pause(-1);
            return;
        }
        if (route.dropAfter >= 0 && sent >= route.dropAfter)
            return;
        qint64 piece = qMin<qint64>(route.pieceSize, route.body.size() - sent);
        if (route.stallAfter >= 0)
            piece = qMin(piece, route.stallAfter - sent);
        if (route.dropAfter >= 0)
            piece = qMin(piece, route.dropAfter - sent);
        if (!route.contentLength) {
            // A chunk size is hex: a 16384-byte piece is announced as "4000".
            const QByteArray size = QByteArray::number(piece, 16) + "\r\n";
            if (!sendAll(client, size.constData(), size.size()))
                return;
        }
        if (!sendAll(client, route.body.constData() + sent, piece))
            return;
        if (!route.contentLength && !sendAll(client, "\r\n", 2))
            return;
        sent += piece;
        if (route.pieceDelayMs > 0 && !pause(route.pieceDelayMs))
            return;
    }
    if (!route.contentLength)
        sendAll(client, "0\r\n\r\n", 5);
}
