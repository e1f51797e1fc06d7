#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

// What the program's arguments ask for. Qt's own options (-platform, -style ...) are left to
// the application object; everything else is ours.
struct CommandLine {
    enum class Action { Run, ShowVersion, ShowHelp, UsageError };

    Action action = Action::Run;
    // The first link given, for the running window to analyse; empty when none was given.
    QString link;
    // The first option that is neither ours nor Qt's (for the usage error).
    QString unknownOption;

    // Reads the arguments after the program name, in order: the first of --help, --version
    // or an unknown option decides; "--" ends the options.
    static CommandLine parse(const QStringList &arguments);
    static CommandLine fromMain(int argc, char **argv);

    // Answers --version and --help on standard output and a usage error on standard error, and
    // returns the exit code; nothing when the program is to start. Needs no display.
    std::optional<int> answer(std::FILE *out, std::FILE *err) const;

    static QString versionText();
    static QString usageText();

    // Exit code of a usage error, as command-line programs use it.
    static constexpr int kUsageExitCode = 2;
};
