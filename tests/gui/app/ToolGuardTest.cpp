#include "app/ToolGuard.h"

#include "support/TestFolders.h"

#include <gtest/gtest.h>

namespace {

// A tool that is gone at the moment of use ends the process as the start-up check would.
TEST(ToolGuardDeathTest, MissingToolEndsTheProcessWithItsCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TestFolders world;
    EXPECT_EXIT(extractorPathOrExit(nullptr, world.folders()), ::testing::ExitedWithCode(7),
                "A required component is not found in");
    EXPECT_EXIT(converterPathOrExit(nullptr, world.folders()), ::testing::ExitedWithCode(5),
                "Please reinstall the application");
    writeFile(world.folders().applicationFolder + u"veraved.e32"_qs, "present");
    EXPECT_EQ(extractorPathOrExit(nullptr, world.folders()), world.folders().applicationFolder + u"veraved.e32"_qs);
}

} // namespace
