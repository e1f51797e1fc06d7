/*
 * Checks which prerequisite menu entries prereqVisibility shows for each system version, comparing
 * the whole PrereqVisibility flag set at once.
 */
#include "help/PrereqMenu.h"

#include <gtest/gtest.h>

namespace {

TEST(PrereqMenu, EntriesShownBySystemVersion)
{
    PrereqVisibility sevenRtm;
    sevenRtm.servicePack = sevenRtm.kb3126587 = sevenRtm.corePathDll = sevenRtm.kb2999226 = sevenRtm.firefox = true;
    sevenRtm.codecPack = true;
    // Build 7601 differs from build 7600 only in hiding the service pack entry.
    PrereqVisibility sevenSp1 = sevenRtm;
    sevenSp1.servicePack = false;
    PrereqVisibility eight;
    eight.kb2999226 = eight.firefox = eight.codecPack = true;
    PrereqVisibility current;
    // Both version 10 and version 6.0 get this set, so versions on either side of the 6.1–6.3
    // range fall to the current-system entries.
    current.chrome = current.mediaPlayer = true;

    const struct {
        OsVersion os;
        PrereqVisibility shown;
    } cases[] = {
        {{6, 1, 7600}, sevenRtm}, {{6, 1, 7601}, sevenSp1}, {{6, 2, 9200}, eight},
        {{6, 3, 9600}, eight},    {{10, 0, 19045}, current}, {{6, 0, 6002}, current},
    };
    for (const auto &c : cases)
        EXPECT_EQ(prereqVisibility(c.os), c.shown) << c.os.major << '.' << c.os.minor << '.' << c.os.build;
}

} // namespace
