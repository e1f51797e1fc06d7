/*
 * Tests THTTPGet's MaxSize cap against a loopback server. fetch runs one request to its end, as a
 * string when no file name is given and into a file otherwise. It reports whether any callback
 * fired and whether that callback was a success. Each case serves a body at or above the cap, with
 * or without Content-Length, and fetches it both ways.
 */
#include "devsupport/LoopbackHttpServer.h"
#include "http/HTTPGet.h"
#include "support/TestFolders.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

struct Outcome {
    bool ended = false;
    bool succeeded = false;
};

Outcome fetch(const QString &url, const QString &fileName, qint64 maxSize)
{
    Outcome outcome;
    THTTPGet getter;
    getter.URL = url;
    getter.FileName = fileName;
    getter.MaxSize = maxSize;
    // Either done callback counts as success and OnError as failure. Each assignment replaces the
    // whole outcome, so the last callback to fire decides it.
    getter.OnDoneFile = [&outcome](THTTPGet *, const QString &, qint64) { outcome = {true, true}; };
    getter.OnDoneString = [&outcome](THTTPGet *, const QString &) { outcome = {true, true}; };
    getter.OnError = [&outcome](THTTPGet *) { outcome = {true, false}; };
    if (fileName.isEmpty())
        getter.GetString();
    else
        getter.GetFile();
    // If nothing fires within 30 s, ended stays false, this expectation fails, and the returned
    // outcome shows no success.
    EXPECT_TRUE(waitUntil([&outcome] { return outcome.ended; }, 30000));
    return outcome;
}

TEST(FetchLimits, BodyLongerThanTheLimitFailsAndLeavesNoFile)
{
    constexpr qint64 limit = 100 * 1024;
    const struct {
        const char *name;
        qint64 size;
        bool contentLength;
        bool succeeds;
    } cases[] = {
        {"announced, within", limit, true, true},
        {"announced, one byte over", limit + 1, true, false},
        {"chunked, within", limit, false, true},
        {"chunked, one byte over", limit + 1, false, false},
        {"chunked, far over", 20 * limit, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TestFolders world;
        LoopbackHttpServer server;
        // The route's third field decides whether Content-Length is sent. The case names call the
        // unannounced form chunked.
        server.route("/body", {200, QByteArray(c.size, 'b'), c.contentLength});
        EXPECT_EQ(fetch(server.url(u"/body"_qs), QString(), limit).succeeded, c.succeeds);
        // Into a file (where a body of unknown length never counts as complete), nothing of a
        // refused body is left.
        const QString path = world.root() + u"body.bin"_qs;
        const bool fileFetched = fetch(server.url(u"/body"_qs), path, limit).succeeded;
        EXPECT_EQ(fileFetched, c.succeeds && c.contentLength);
        if (!c.succeeds) {
            // A refused body leaves no file at the path, even when part of it had already arrived.
            EXPECT_FALSE(QFile::exists(path));
        }
    }
}

} // namespace
