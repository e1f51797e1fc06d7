/*
 * Checks CommandLine::parse, which turns the arguments after the program name into an action, a
 * link and any refused option. It also checks the texts and exit codes that answer() writes for
 * each action, and fromMain, which drops argv[0]. parse results are compared field by field.
 * answer() writes to two temporary files that contentOf reads back from the start, so the bytes on
 * both streams and the returned optional exit code are checked together.
 */
#include "app/CommandLine.h"

#include "settings/ProductInfo.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using Action = CommandLine::Action;

TEST(CommandLine, ArgumentsDecideWhatTheStartDoes)
{
    // Each row names itself for SCOPED_TRACE, and an empty link or unknownOption means none is
    // expected. The rows fix the rules. The first non-empty argument that is not an option is the
    // link. The first option decides the action, even after a link. Arguments after "--" and a
    // lone "-" are links. Qt's own options pass as Run, with -platform taking the next argument as
    // its value. A flag given a value with "=" is refused.
    const struct {
        const char *name;
        QStringList arguments;
        Action action;
        QString link;
        QString unknownOption;
    } cases[] = {
        {"nothing", {}, Action::Run, {}, {}},
        {"one link", {u"https://youtu.be/ABCDEFGHIJK"_qs}, Action::Run, u"https://youtu.be/ABCDEFGHIJK"_qs, {}},
        {"first of several links", {u"https://youtu.be/first012345"_qs, u"https://youtu.be/second12345"_qs},
         Action::Run, u"https://youtu.be/first012345"_qs, {}},
        {"empty argument skipped", {QString(), u"https://youtu.be/ABCDEFGHIJK"_qs}, Action::Run,
         u"https://youtu.be/ABCDEFGHIJK"_qs, {}},
        {"version", {u"--version"_qs}, Action::ShowVersion, {}, {}},
        {"help", {u"--help"_qs}, Action::ShowHelp, {}, {}},
        {"short help", {u"-h"_qs}, Action::ShowHelp, {}, {}},
        {"help after a link", {u"https://youtu.be/ABCDEFGHIJK"_qs, u"--help"_qs}, Action::ShowHelp,
         u"https://youtu.be/ABCDEFGHIJK"_qs, {}},
        {"unknown long option", {u"--verbose"_qs}, Action::UsageError, {}, u"--verbose"_qs},
        {"unknown short option", {u"-x"_qs, u"--version"_qs}, Action::UsageError, {}, u"-x"_qs},
        {"first decides", {u"--version"_qs, u"-x"_qs}, Action::ShowVersion, {}, {}},
        {"option with a value it does not take", {u"--version=2"_qs}, Action::UsageError, {}, u"--version=2"_qs},
        {"Qt option and its value", {u"-platform"_qs, u"offscreen"_qs, u"https://youtu.be/ABCDEFGHIJK"_qs},
         Action::Run, u"https://youtu.be/ABCDEFGHIJK"_qs, {}},
        {"Qt option with two dashes and equals", {u"--style=fusion"_qs}, Action::Run, {}, {}},
        {"Qt flag", {u"-reverse"_qs}, Action::Run, {}, {}},
        {"Qt flag given a value", {u"-reverse=1"_qs}, Action::UsageError, {}, u"-reverse=1"_qs},
        {"double dash ends options", {u"--"_qs, u"-looks-like-an-option"_qs}, Action::Run,
         u"-looks-like-an-option"_qs, {}},
        {"single dash is no option", {u"-"_qs}, Action::Run, u"-"_qs, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLine line = CommandLine::parse(c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.link, c.link);
        EXPECT_EQ(line.unknownOption, c.unknownOption);
    }
}

TEST(CommandLine, VersionAndUsageTexts)
{
    EXPECT_EQ(CommandLine::versionText(), u"Vellora "_qs + ProductInfo::kVersion + u'\n');
    const QString usage = CommandLine::usageText();
    // Only the first line of the usage text is fixed; the rest is only checked for the two options
    // and a final newline.
    EXPECT_TRUE(usage.startsWith(u"Usage: vellora [OPTION] [LINK]\n"_qs));
    EXPECT_TRUE(usage.contains(u"--help"_qs));
    EXPECT_TRUE(usage.contains(u"--version"_qs));
    EXPECT_TRUE(usage.endsWith(u'\n'));
}

// Reads a stream back from its start after answer() has written to it. rewind also clears the end
// and error flags, and fread returning 0 at end of file ends the loop, so an empty file gives an
// empty array.
QByteArray contentOf(std::FILE *file)
{
    std::rewind(file);
    QByteArray content;
    char buffer[4096];
    while (const std::size_t read = std::fread(buffer, 1, sizeof buffer, file))
        content.append(buffer, qsizetype(read));
    return content;
}

TEST(CommandLine, AnswersAndExitCodes)
{
    // exitCode is nullopt for a plain run, where answer() writes nothing to either stream. A usage
    // error writes nothing to out, puts the refused option and then the whole usage text on err,
    // and returns 2.
    const struct {
        const char *name;
        QStringList arguments;
        std::optional<int> exitCode;
        QByteArray out;
        QByteArray err;
    } cases[] = {
        {"start", {u"https://youtu.be/ABCDEFGHIJK"_qs}, std::nullopt, {}, {}},
        {"version", {u"--version"_qs}, 0, CommandLine::versionText().toUtf8(), {}},
        {"help", {u"--help"_qs}, 0, CommandLine::usageText().toUtf8(), {}},
        {"unknown option", {u"--frobnicate"_qs}, 2, {},
         "vellora: unknown option '--frobnicate'\n" + CommandLine::usageText().toUtf8()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // tmpfile gives a fresh read-write stream for each row, so output from one row cannot show
        // up in the next; both are closed at the end of the row.
        std::FILE *out = std::tmpfile();
        std::FILE *err = std::tmpfile();
        ASSERT_TRUE(out && err);
        EXPECT_EQ(CommandLine::parse(c.arguments).answer(out, err), c.exitCode);
        EXPECT_EQ(contentOf(out), c.out);
        EXPECT_EQ(contentOf(err), c.err);
        std::fclose(out);
        std::fclose(err);
    }
}

TEST(CommandLine, ReadsTheArgumentsAfterTheProgramName)
{
    char program[] = "vellora";
    char link[] = "https://youtu.be/ABCDEFGHIJK";
    char *argv[] = {program, link, nullptr};
    // argc is 2 with argv[0] the program name, so fromMain must skip argv[0] or the program name
    // would be taken as the link.
    const CommandLine line = CommandLine::fromMain(2, argv);
    EXPECT_EQ(line.action, Action::Run);
    EXPECT_EQ(line.link, u"https://youtu.be/ABCDEFGHIJK"_qs);
}

} // namespace
