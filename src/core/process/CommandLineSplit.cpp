/*
 * Converts between a single command-line text and an argument list. splitCommandLine reads the
 * program name by a simple rule and applies the backslash and quote rules to the rest.
 * joinCommandLine builds text that splitCommandLine reads back, quoting the program plainly and
 * each argument through quoteArgument.
 */
#include "process/CommandLineSplit.h"

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

QStringList splitCommandLine(const QString &commandLine)
{
    QStringList arguments;
    qsizetype i = 0;
    const qsizetype n = commandLine.size();
    while (i < n && isBlank(commandLine.at(i)))
        ++i;
    // Blank or empty text gives an empty list, not a list holding an empty program name.
    if (i == n)
        return arguments;

    QString program;
    if (commandLine.at(i) == u'"') {
        ++i;
        while (i < n && commandLine.at(i) != u'"')
            program += commandLine.at(i++);
        // An unclosed quote takes the program name to the end of the text.
        if (i < n)
            ++i;
    } else {
        while (i < n && !isBlank(commandLine.at(i)))
            program += commandLine.at(i++);
    }
    arguments << program;

    for (;;) {
        while (i < n && isBlank(commandLine.at(i)))
            ++i;
        if (i == n)
            break;
        QString argument;
        bool quoted = false;
        // Blanks end an argument only outside quotes; a quote inside an argument toggles the
        // state, so a"b c"d gives the single argument ab cd.
        while (i < n && (quoted || !isBlank(commandLine.at(i)))) {
            const QChar c = commandLine.at(i);
            if (c == u'\\') {
                qsizetype slashes = 0;
                while (i < n && commandLine.at(i) == u'\\') {
                    ++slashes;
                    ++i;
                }
                // Backslashes are special only before a quote. Two slashes and a quote give one
                // slash, and the quote then toggles; three slashes and a quote give one slash and
                // a literal quote. Elsewhere, as in a\\b, every slash is kept.
                if (i < n && commandLine.at(i) == u'"') {
                    argument += QString(slashes / 2, u'\\');
                    if (slashes % 2 == 1) {
                        argument += u'"';
                        ++i;
                    }
                } else {
                    argument += QString(slashes, u'\\');
                }
            } else if (c == u'"') {
                if (quoted && i + 1 < n && commandLine.at(i + 1) == u'"') {
                    argument += u'"'; // a doubled quote inside quotes stands for itself
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                argument += c;
                ++i;
            }
        }
        arguments << argument;
    }
    return arguments;
}

QString quoteArgument(const QString &argument)
{
    // An empty argument is quoted as "" so that it is not lost between blanks; backslashes alone
    // need no quoting because they matter only before a quote.
    const bool plain = !argument.isEmpty()
        && std::none_of(argument.begin(), argument.end(), [](QChar c) { return isBlank(c) || c == u'"'; });
    if (plain)
        return argument;
    QString quoted = QStringLiteral("\"");
    qsizetype slashes = 0;
    for (QChar c : argument) {
        if (c == u'\\') {
            ++slashes;
            continue;
        }
        if (c == u'"') {
            // Slashes before a quote are doubled, and one more escapes the quote: a\"b becomes
            // "a\\\"b", which splits back to a\"b.
            quoted += QString(slashes * 2 + 1, u'\\');
            quoted += u'"';
        } else {
            quoted += QString(slashes, u'\\');
            quoted += c;
        }
        slashes = 0;
    }
    quoted += QString(slashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

QString joinCommandLine(const QStringList &arguments)
{
    QStringList parts;
    for (qsizetype i = 0; i < arguments.size(); ++i)
        parts << (i == 0 ? u'"' + arguments.at(i) + u'"' : quoteArgument(arguments.at(i)));
    return parts.join(u' ');
}
