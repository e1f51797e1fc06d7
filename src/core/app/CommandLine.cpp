/*
 * Turns the program's arguments into an action, a link and, when there is one, an unknown option,
 * passing Qt's own options over without acting on them; answer then prints help, the version or a
 * usage error and gives the exit code. Parsing walks the arguments once and stops at the first
 * argument that decides the action.
 */
#include "app/CommandLine.h"

#include "settings/ProductInfo.h"

#include <algorithm>
#include <array>

namespace {

// The options that QGuiApplication and QApplication take from the command line, spelled with
// one or two dashes. Those that take a value, unless written as "-option=value".
constexpr std::array kQtOptionsWithValue = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "geometry",
    "qwindowicon", "icon", "qwindowtitle", "title", "display", "name", "style", "stylesheet",
    "session", "qmljsdebugger",
};
// These take no value, so one written with "=" counts as unknown.
constexpr std::array kQtFlagOptions = {"reverse", "nograb", "dograb", "sync", "widgetcount", "testability"};

// Strips one or two leading dashes and everything from the first '=': "--style=fusion" gives
// "style", and "-reverse" gives "reverse".
QString optionName(const QString &argument)
{
    const qsizetype dashes = argument.startsWith(u"--") ? 2 : 1;
    const qsizetype equals = argument.indexOf(u'=');
    return argument.mid(dashes, equals < 0 ? -1 : equals - dashes);
}

template <std::size_t N>
bool contains(const std::array<const char *, N> &names, const QString &name)
{
    return std::any_of(names.begin(), names.end(), [&name](const char *known) { return name == QLatin1String(known); });
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine result;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // A lone "-" and every argument after "--" count as positional.
        const bool isOption = !optionsEnded && argument.size() > 1 && argument.startsWith(u'-');
        if (!isOption) {
            // Only the first non-empty positional argument becomes the link; later ones are
            // ignored.
            if (result.link.isEmpty() && !argument.isEmpty())
                result.link = argument;
            continue;
        }
        if (argument == u"--") {
            optionsEnded = true;
        } else if (argument == u"--help" || argument == u"-h") {
            result.action = Action::ShowHelp;
            // Returns at once, so later arguments are never checked: "--help --bogus" shows the
            // help.
            return result;
        } else if (argument == u"--version") {
            result.action = Action::ShowVersion;
            return result;
        } else if (contains(kQtOptionsWithValue, optionName(argument))) {
            // "-style fusion" also consumes "fusion"; when the option is the last argument, the
            // step goes past the end and the loop simply ends.
            if (!argument.contains(u'='))
                ++i; // its value
        } else if (!contains(kQtFlagOptions, optionName(argument)) || argument.contains(u'=')) {
            result.action = Action::UsageError;
            result.unknownOption = argument;
            return result;
        }
    }
    return result;
}

CommandLine CommandLine::fromMain(int argc, char **argv)
{
    QStringList arguments;
    // Starts at 1 to skip the program name, and decodes each argument with the local 8-bit
    // encoding.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return parse(arguments);
}

std::optional<int> CommandLine::answer(std::FILE *out, std::FILE *err) const
{
    switch (action) {
    case Action::Run:
        return std::nullopt;
    case Action::ShowVersion:
        std::fputs(versionText().toLocal8Bit().constData(), out);
        return 0;
    case Action::ShowHelp:
        std::fputs(usageText().toLocal8Bit().constData(), out);
        return 0;
    case Action::UsageError:
        std::fputs(QStringLiteral("vellora: unknown option '%1'\n").arg(unknownOption).toLocal8Bit().constData(), err);
        std::fputs(usageText().toLocal8Bit().constData(), err);
        return kUsageExitCode;
    }
    // Reached only for a value outside the enumeration, which is treated as a usage error.
    return kUsageExitCode;
}

QString CommandLine::versionText()
{
    return ProductInfo::kName + u' ' + ProductInfo::kVersion + u'\n';
}

QString CommandLine::usageText()
{
    return QStringLiteral(
        "Usage: vellora [OPTION] [LINK]\n"
        "Downloads online videos and their audio.\n"
        "\n"
        "With a LINK, Vellora analyses it as if it had been dropped on its window: the\n"
        "running Vellora does so and this start ends, or a new window opens and does.\n"
        "Of several links, the first is taken.\n"
        "\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n");
}
