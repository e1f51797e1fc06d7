#include "platform/SingleInstance.h"

#include "support/TestFolders.h"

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
    EXPECT_TRUE(waitUntil([&] { return signals == 1; }));
}

TEST(SingleInstance, FreedAfterTheFirstEnds)
{
    TestFolders world;
    const QString runtime = world.root() + u"run/"_qs;
    {
        SingleInstance first(runtime);
        ASSERT_EQ(first.acquire(), SingleInstance::Outcome::First);
    }
    SingleInstance next(runtime);
    EXPECT_EQ(next.acquire(), SingleInstance::Outcome::First);
}

TEST(SingleInstance, UnusableRuntimeFolderFails)
{
    TestFolders world;
    writeFile(world.root() + u"run"_qs, "a file where the folder belongs");
    SingleInstance instance(world.root() + u"run/"_qs);
    EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Failed);
}

} // namespace
