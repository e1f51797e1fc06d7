/*
 * Tests the single-instance guard, which works through a local socket inside a runtime folder. The
 * first acquire() returns First and keeps listening. A later acquire() on the same folder returns
 * AnotherRuns and reports to the first instance, which calls OnSignal and then, if a link was
 * passed, OnLink with that link. The callbacks run from the event loop, so every check polls with
 * waitUntil instead of reading the result right after acquire().
 */
#include "platform/SingleInstance.h"

#include "support/TestFolders.h"

#include <QLocalSocket>

#include <gtest/gtest.h>

namespace {

TEST(SingleInstance, SecondStartSignalsTheFirst)
{
    TestFolders world;
    const QString runtime = world.root() + u"run/"_qs;
    SingleInstance first(runtime);
    int signals = 0;
    first.OnSignal = [&signals] { ++signals; };
    ASSERT_EQ(first.acquire(), SingleInstance::Outcome::First);

    SingleInstance second(runtime);
    EXPECT_EQ(second.acquire(), SingleInstance::Outcome::AnotherRuns);
    // The signal arrives asynchronously, so the counter is polled until it reaches one.
    EXPECT_TRUE(waitUntil([&] { return signals == 1; }));
}

TEST(SingleInstance, SecondStartPassesOnItsLink)
{
    TestFolders world;
    const QString runtime = world.root() + u"run/"_qs;
    SingleInstance first(runtime);
    QStringList events;
    first.OnSignal = [&events] { events << u"signal"_qs; };
    first.OnLink = [&events](const QString &link) { events << link; };
    ASSERT_EQ(first.acquire(), SingleInstance::Outcome::First);

    // These links carry a query string, a non-ASCII character, a percent escape, spaces and a line
    // break. Each must arrive unchanged, so the message format has to carry line breaks inside a
    // link.
    const QString links[] = {
        u"https://www.youtube.com/watch?v=ABCDEFGHIJK&t=10"_qs,
        u"https://youtu.be/ABCDEFGHIJK?title=Ni\u00f1o%20 two words"_qs,
        u"text with\na line break"_qs,
    };
    QStringList expected;
    for (const QString &link : links) {
        SingleInstance second(runtime);
        EXPECT_EQ(second.acquire(link), SingleInstance::Outcome::AnotherRuns);
        // Each start yields "signal" followed by its own link, in that order, so the expected list
        // grows by two per start.
        expected << u"signal"_qs << link;
        EXPECT_TRUE(waitUntil([&] { return events.size() == expected.size(); }));
    }
    EXPECT_EQ(events, expected);

    // A start without a link reports only the signal; OnLink is not called with an empty string.
    SingleInstance withoutLink(runtime);
    EXPECT_EQ(withoutLink.acquire(), SingleInstance::Outcome::AnotherRuns);
    expected << u"signal"_qs;
    EXPECT_TRUE(waitUntil([&] { return events.size() == expected.size(); }));
    EXPECT_EQ(events, expected);
}

TEST(SingleInstance, StrangersOnTheSocketAreIgnored)
{
    TestFolders world;
    const QString runtime = world.root() + u"run/"_qs;
    SingleInstance first(runtime);
    int signals = 0;
    first.OnSignal = [&signals] { ++signals; };
    first.OnLink = [&signals](const QString &) { ++signals; };
    ASSERT_EQ(first.acquire(), SingleInstance::Outcome::First);

    // The first message is in the wrong form, and the second is 100 KiB with no line break at all.
    // For each, the first instance must drop the connection without calling either callback, and
    // the wait on the socket state confirms the drop.
    for (const QByteArray &message : {QByteArray("Someone else\nhttps://youtu.be/ABCDEFGHIJK\n"),
                                      QByteArray(100 * 1024, 'x')}) {
        QLocalSocket stranger;
        // The server listens under a fixed socket name inside the runtime folder.
        stranger.connectToServer(runtime + u"Vellora.socket"_qs);
        ASSERT_TRUE(stranger.waitForConnected(2000));
        stranger.write(message);
        EXPECT_TRUE(waitUntil([&] { return stranger.state() == QLocalSocket::UnconnectedState; }));
    }

    // The instance still answers a real start afterwards.
    SingleInstance second(runtime);
    EXPECT_EQ(second.acquire(u"https://youtu.be/ABCDEFGHIJK"_qs), SingleInstance::Outcome::AnotherRuns);
    // The count reaches 2 because the real start triggers both OnSignal and OnLink, and each
    // increments it; the strangers added nothing.
    EXPECT_TRUE(waitUntil([&] { return signals == 2; }));
}

TEST(SingleInstance, FreedAfterTheFirstEnds)
{
    TestFolders world;
    const QString runtime = world.root() + u"run/"_qs;
    {
        // Leaving this scope destroys the first instance, which must free the socket name so that
        // the next acquire() returns First again.
        SingleInstance first(runtime);
        ASSERT_EQ(first.acquire(), SingleInstance::Outcome::First);
    }
    SingleInstance next(runtime);
    EXPECT_EQ(next.acquire(), SingleInstance::Outcome::First);
}

TEST(SingleInstance, UnusableRuntimeFolderFails)
{
    TestFolders world;
    // A regular file at the runtime folder's path makes acquire() return Failed rather than First
    // or AnotherRuns.
    writeFile(world.root() + u"run"_qs, "a file where the folder belongs");
    SingleInstance instance(world.root() + u"run/"_qs);
    EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Failed);
}

} // namespace
