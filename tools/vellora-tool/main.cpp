// Runs the application's text and file operations from a shell, so real-world inputs can be
// checked by hand. Results are plain lines, fields separated by tabs.
#include "sources/LinkRecognition.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <map>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

int usage()
{
    err() << "usage: vellora-tool link TEXT\n";
    return 2;
}

int linkCommand(const QStringList &args)
{
    if (args.size() != 1)
        return usage();
    if (const auto ref = recognizeLink(args.first()))
        out() << ref->tag << '\t' << ref->id << '\t' << CanonicalLink(*ref) << '\n';
    else
        out() << "none\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const std::map<QString, std::function<int(const QStringList &)>> commands = {
        {QStringLiteral("link"), linkCommand},
    };
    const auto command = commands.find(args.takeFirst());
    if (command == commands.end())
        return usage();
    const int code = command->second(args);
    out().flush();
    return code;
}
