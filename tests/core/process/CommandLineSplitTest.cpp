/*
 * Checks splitCommandLine against a table of Windows-style command lines, then checks that
 * whatever joinCommandLine produces splits back into the same list. The table pins the quoting and
 * backslash rules one case at a time. The second test sends 2000 seeded random argument lists,
 * built from spaces, tabs, quotes and backslashes, through join and then split.
 */
#include "process/CommandLineSplit.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

TEST(SplitCommandLine, WindowsConvention)
{
    // Each case pairs a raw line with the exact list expected. An empty quoted pair must give one
    // empty argument, not no argument.
    const struct {
        QString line;
        QStringList arguments;
    } cases[] = {
        {u""_qs, {}},
        {u"   "_qs, {}},
        {u"prog"_qs, {u"prog"_qs}},
        {u"\"/opt/my app/veraved.e32\" -f 137"_qs, {u"/opt/my app/veraved.e32"_qs, u"-f"_qs, u"137"_qs}},
        {u"p  a\tb"_qs, {u"p"_qs, u"a"_qs, u"b"_qs}},
        {u"p \"a b\" c"_qs, {u"p"_qs, u"a b"_qs, u"c"_qs}},
        {u"p \"\""_qs, {u"p"_qs, QString()}},
        {u"p a\\\\b"_qs, {u"p"_qs, u"a\\\\b"_qs}},               // backslashes without a quote stay
        {u"p \"a\\\\\" b"_qs, {u"p"_qs, u"a\\"_qs, u"b"_qs}},     // 2n backslashes + quote: n, quote toggles
        {u"p a\\\"b"_qs, {u"p"_qs, u"a\"b"_qs}},                  // 2n+1 backslashes + quote: literal quote
        {u"p \"a\"\"b\""_qs, {u"p"_qs, u"a\"b"_qs}},              // doubled quote inside quotes
        {u"p ab\"c d\"e"_qs, {u"p"_qs, u"abc de"_qs}},
        {u"p \"unterminated arg"_qs, {u"p"_qs, u"unterminated arg"_qs}},
        {u"\"C:\\dir\\\" x"_qs, {u"C:\\dir\\"_qs, u"x"_qs}},      // the program name takes no escapes
        {u"\"/x/a.out\" -o \"/c/media-019.f%(format_id)s.%(ext)s\" https://h/watch?v=ABC"_qs,
         {u"/x/a.out"_qs, u"-o"_qs, u"/c/media-019.f%(format_id)s.%(ext)s"_qs, u"https://h/watch?v=ABC"_qs}},
    };
    // The streamed line names the failing case, since EXPECT_EQ alone prints only the two lists.
    for (const auto &c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.arguments) << qPrintable(c.line);
}

// Joining and splitting gives back the same arguments, whatever they hold.
TEST(SplitCommandLine, JoinThenSplitRoundTrips)
{
    // The fixed seed 42 makes every run draw the same lists, so a failure can be reproduced.
    QRandomGenerator random(42);
    // The alphabet mixes space, tab, quote and backslash, which joining must escape, with ordinary
    // characters and a non-ASCII letter.
    const QString alphabet = QStringLiteral("ab \t\"\\-=%é/");
    for (int round = 0; round < 2000; ++round) {
        // The program name stays a plain path because the first argument takes no escapes when
        // split, as the table's last cases show.
        QStringList arguments{u"/usr/bin/program"_qs};
        // bounded(5) gives 0 to 4 further arguments and bounded(8) gives lengths 0 to 7, so empty
        // arguments are covered too.
        const int count = int(random.bounded(5));
        for (int i = 0; i < count; ++i) {
            QString argument;
            const int length = int(random.bounded(8));
            for (int j = 0; j < length; ++j)
                argument += alphabet.at(int(random.bounded(alphabet.size())));
            arguments << argument;
        }
        // ASSERT ends the loop at the first mismatch and prints the joined line that failed to
        // round-trip.
        ASSERT_EQ(splitCommandLine(joinCommandLine(arguments)), arguments) << qPrintable(joinCommandLine(arguments));
    }
}

} // namespace
