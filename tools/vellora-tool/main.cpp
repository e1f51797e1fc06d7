// Runs the application's text and file operations from a shell, so real-world inputs can be
// checked by hand. Results are plain lines, fields separated by tabs.
#include "Screenshots.h"
#include "download/HttpProgressText.h"
#include "diagnosis/FailureClassifier.h"
#include "download/ProgressReport.h"
#include "formats/FormatCatalogue.h"
#include "history/HistoryStore.h"
#include "history/Thumbnail.h"
#include "settings/ConfigFile.h"
#include "platform/AtomicFile.h"
#include "platform/TextLines.h"
#include "playlist/PlaylistReader.h"
#include "playlist/VariantPick.h"
#include "process/ConsoleRuns.h"
#include "settings/IniDocument.h"
#include "sources/LinkRecognition.h"
#include "sources/PlaylistLink.h"
#include "sources/SecondSitePage.h"
#include "sources/WatchPage.h"
#include "tools/ExtractorUpdate.h"
#include "tools/RuntimeInstall.h"
#include "tools/ToolDiscovery.h"
#include "tools/ToolPlacement.h"
#include "tools/ToolsFolder.h"
#include "widgets/VistaProBarPainter.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace {

// Function-local static, so every command writes through one shared stream on standard output.
// That stream buffers, which is why main and runToolUpdate flush it before the process ends.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Standard error gets its own stream, so messages stay apart from the tab-separated results on
// standard output and scripts can parse those results.
QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Every malformed command line ends here. The exit code 2 marks bad arguments, while the commands
// return 1 when input cannot be read or an operation fails.
int usage()
{
    err() << "usage: vellora-tool link TEXT\n"
             "       vellora-tool progressbar --width W --height H [--min N] [--max N] [--position N]\n"
             "           [--color RRGGBB] [--window RRGGBB] [--alt] [--vertical] [--marquee STEP]\n"
             "           [--marquee-size N] [--marquee-fade N] [--percentage] [--text] [--prefix S]\n"
             "           [--suffix S] --out FILE.png\n"
             "       vellora-tool history FILE list | add ID TITLE | promote ID | search TEXT\n"
             "       vellora-tool config FILE get NAME | set NAME VALUE\n"
             "       vellora-tool watchpage FILE ID\n"
             "       vellora-tool formats --id ID --title TITLE [--locale ll-CC] [--4320p60] < LISTING\n"
             "       vellora-tool thumb IN.jpg W H OUT.png\n"
             "       vellora-tool xvpage FILE\n"
             "       vellora-tool httpprogress [--locale ll_CC] TOTAL READ\n"
             "       vellora-tool sizetext [--locale ll_CC] N...\n"
             "       vellora-tool screenshots OUTDIR\n"
             "       vellora-tool diagnose [--http-status N] < OUTPUT\n"
             "       vellora-tool progress [--two-stream] < LINES\n"
             "       vellora-tool tools\n"
             "       vellora-tool update-extractor [--api BASE] [--keyring FILE] [--into DIR] [--stall-timeout S]\n"
             "       vellora-tool install-runtime [--api BASE] [--into DIR] [--stall-timeout S]\n"
             "       vellora-tool revert-tool extractor|runtime [--into DIR]\n"
             "       vellora-tool playlist < JSON\n"
             "       vellora-tool pick-variant --variant LABEL [--locale ll-CC] < LISTING\n";
    return 2;
}

// Prints one entry per line as id, a tab, then title, in the order the store returns them; an
// empty list prints nothing.
void printEntries(const QList<HistoryEntry> &entries)
{
    for (const HistoryEntry &entry : entries)
        out() << entry.id << '\t' << entry.title << '\n';
}

// Expects FILE ACTION [ARGS]. Each action checks its exact argument count, so an extra or missing
// word falls through to usage instead of being ignored.
int historyCommand(const QStringList &args)
{
    if (args.size() < 2)
        return usage();
    HistoryStore store(args.at(0));
    const QString &action = args.at(1);
    if (action == u"list"_qs && args.size() == 2)
        printEntries(store.read());
    else if (action == u"add"_qs && args.size() == 4)
        store.AgregarEnHistorial(args.at(2), args.at(3));
    else if (action == u"promote"_qs && args.size() == 3)
        store.promote(args.at(2));
    else if (action == u"search"_qs && args.size() == 3)
        printEntries(store.search(trimControlAndBlank(DecodeUrlText(args.at(2)))));
    else
        return usage();
    return 0;
}

// Expects the saved page file and the video id that the page parser is told to look for.
int watchPageCommand(const QStringList &args)
{
    if (args.size() != 2)
        return usage();
    QByteArray page;
    if (!readWholeFile(args.at(0), page)) {
        err() << "cannot read " << args.at(0) << '\n';
        return 1;
    }
    // The raw bytes go through IniDocument::decode before being split into lines, so the page
    // parser sees text decoded the same way as the configuration file.
    const WatchPageInfo info = parseWatchPage(splitLines(IniDocument::decode(page)), args.at(1));
    // The two flags print as 0 or 1 through the int casts rather than as words.
    out() << "title=" << info.title << "\nlength=" << info.length << "\nviews=" << info.views << "\ndate=" << info.date
          << "\nmaxres=" << int(info.maxresThumbnail) << "\np4320p60=" << int(info.has4320p60) << '\n';
    return 0;
}

// "--4320p60" is the only option without a value; every other option takes the next argument. A
// value-taking option in last place, or an unknown option, gives usage.
int formatsCommand(const QStringList &args)
{
    QString id, title, locale;
    bool has4320p60 = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &option = args.at(i);
        if (option == u"--4320p60"_qs) {
            has4320p60 = true;
            continue;
        }
        if (i + 1 >= args.size())
            return usage();
        const QString &value = args.at(++i);
        if (option == u"--id"_qs) id = value;
        else if (option == u"--title"_qs) title = value;
        else if (option == u"--locale"_qs) locale = value;
        else return usage();
    }
    // Only the id is required; an empty title or locale is passed on as is.
    if (id.isEmpty())
        return usage();
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    const QStringList lines = splitLines(QString::fromUtf8(input.readAll()));
    // Each row prints label, file name, both selectors and the icon as an integer, in the order
    // buildVariantRows returns them.
    for (const FormatEntry &row : buildVariantRows(lines, id, title, has4320p60, userLanguageCode(locale)))
        out() << row.label << '\t' << row.fileName << '\t' << row.primarySelector << '\t' << row.secondarySelector
              << '\t' << int(row.icon) << '\n';
    return 0;
}

// Arguments: input picture, box width, box height, output PNG. A non-numeric width or height
// reaches the scaler as 0 through toInt.
int thumbCommand(const QStringList &args)
{
    if (args.size() != 4)
        return usage();
    QByteArray jpeg;
    if (!readWholeFile(args.at(0), jpeg)) {
        err() << "cannot read " << args.at(0) << '\n';
        return 1;
    }
    // Any area of the box the picture does not cover is filled with black.
    const std::optional<QImage> scaled = scalePictureIntoBox(jpeg, args.at(1).toInt(), args.at(2).toInt(), Qt::black);
    if (!scaled) {
        err() << "not a picture that fits the box\n";
        return 1;
    }
    return scaled->save(args.at(3), "PNG") ? 0 : 1;
}

// Needs at least FILE ACTION NAME. "get" prints the stored value followed by a newline, and "set"
// prints nothing.
int configCommand(const QStringList &args)
{
    if (args.size() < 3)
        return usage();
    const ConfigFile config(args.at(0));
    if (args.at(1) == u"get"_qs && args.size() == 3)
        out() << config.LeerArchivoConfig(args.at(2)) << '\n';
    else if (args.at(1) == u"set"_qs && args.size() == 4)
        config.EscribirArchivoConfig(args.at(2), args.at(3));
    else
        return usage();
    return 0;
}

// Options that take a value consume the next argument, and the flags in the else branch consume
// none. For example, "--width 200 --alt --out a.png" advances i by 2, then 1, then 2.
int progressBarCommand(const QStringList &args)
{
    VistaProBarLook look;
    int width = 0;
    int height = 0;
    QString out;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &option = args.at(i);
        const bool hasValue = i + 1 < args.size();
        // The value is peeked before the option is known, so a flag never steps past its
        // neighbour. An empty value is only rejected later, when valueUsed shows it was needed.
        const QString value = hasValue ? args.at(i + 1) : QString();
        bool valueUsed = true;
        if (option == u"--width"_qs) width = value.toInt();
        else if (option == u"--height"_qs) height = value.toInt();
        else if (option == u"--min"_qs) look.min = value.toInt();
        else if (option == u"--max"_qs) look.max = value.toInt();
        else if (option == u"--position"_qs) look.position = value.toInt();
        else if (option == u"--color"_qs) look.color = QColor(u'#' + value);
        else if (option == u"--window"_qs) look.windowColor = QColor(u'#' + value);
        else if (option == u"--marquee"_qs) { look.marquee = true; look.marqueeStep = value.toInt(); }
        else if (option == u"--marquee-size"_qs) look.marqueeSize = qBound(0, value.toInt(), 255);
        else if (option == u"--marquee-fade"_qs) look.marqueeFade = qBound(0, value.toInt(), 255);
        else if (option == u"--prefix"_qs) look.posTextPrefix = value;
        else if (option == u"--suffix"_qs) look.posTextSuffix = value;
        else if (option == u"--out"_qs) out = value;
        else {
            valueUsed = false;
            if (option == u"--alt"_qs) look.altMode = true;
            else if (option == u"--vertical"_qs) look.orientation = vpbVertical;
            else if (option == u"--percentage"_qs) look.percentage = true;
            else if (option == u"--text"_qs) look.showPosText = true;
            else return usage();
        }
        if (valueUsed) {
            if (!hasValue)
                return usage();
            ++i;
        }
    }
    // Width, height and output file are required. A colour that QColor cannot parse from "#" plus
    // the given text, such as "--color zz0000", also gives usage.
    if (width <= 0 || height <= 0 || out.isEmpty() || !look.color.isValid() || !look.windowColor.isValid())
        return usage();
    // The upper bound is never below min, so qBound always gets a valid range. With min 0 and max
    // 100, position 150 becomes 100; with min 50 and max 10, every position becomes 50.
    look.position = qBound(look.min, look.position, qMax(look.min, look.max));
    if (!renderVistaProBar(look, width, height).save(out, "PNG")) {
        err() << "cannot write " << out << '\n';
        return 1;
    }
    return 0;
}

// Prints the title and the media URL taken from the page's lines, one "key=value" per line. What
// these print when the page has no match is left to those functions.
int secondSitePageCommand(const QStringList &args)
{
    if (args.size() != 1)
        return usage();
    QByteArray page;
    if (!readWholeFile(args.at(0), page)) {
        err() << "cannot read " << args.at(0) << '\n';
        return 1;
    }
    const QStringList lines = secondSitePageLines(page);
    out() << "title=" << secondSiteTitle(lines) << "\nurl=" << secondSiteMediaUrl(lines) << '\n';
    return 0;
}

// Takes "--locale L" from the front of the arguments; en_US when it is not given.
std::optional<NumberFormat> takeNumberFormat(QStringList &args)
{
    QString locale = QStringLiteral("en_US");
    if (!args.isEmpty() && args.first() == u"--locale"_qs) {
        // "--locale" with nothing after it gives nullopt, which the callers turn into usage.
        if (args.size() < 2)
            return std::nullopt;
        args.removeFirst();
        locale = args.takeFirst();
    }
    return NumberFormat::named(locale);
}

// Accepts only whole, non-negative numbers that fit qint64. "12" gives 12, while "-1", "1.5" and
// "" give nullopt.
std::optional<qint64> byteCount(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value >= 0 ? std::optional<qint64>(value) : std::nullopt;
}

// Expects TOTAL then READ in bytes. The result prints as bar position and detail text separated by
// a tab.
int httpProgressCommand(QStringList args)
{
    const std::optional<NumberFormat> format = takeNumberFormat(args);
    if (!format || args.size() != 2)
        return usage();
    const std::optional<qint64> total = byteCount(args.at(0));
    const std::optional<qint64> readed = byteCount(args.at(1));
    if (!total || !readed)
        return usage();
    // When httpProgressText gives no text, the word "unchanged" is printed so every valid call
    // still gives exactly one line.
    if (const std::optional<HttpProgressText> text = httpProgressText(*total, *readed, *format))
        out() << text->barPosition << '\t' << text->detail << '\n';
    else
        out() << "unchanged\n";
    return 0;
}

// All counts are validated before anything is printed. With "5 x", the 5 is never output and only
// usage appears.
int sizeTextCommand(QStringList args)
{
    const std::optional<NumberFormat> format = takeNumberFormat(args);
    if (!format || args.isEmpty())
        return usage();
    QList<qint64> counts;
    for (const QString &arg : args) {
        const std::optional<qint64> count = byteCount(arg);
        if (!count)
            return usage();
        counts << *count;
    }
    for (const qint64 count : counts)
        out() << sizeText(count, *format) << '\n';
    return 0;
}

// Accepts no arguments or exactly "--two-stream", and passes the flag's presence as a bool.
int progressCommand(const QStringList &args)
{
    if (args.size() > 1 || (args.size() == 1 && args.first() != QLatin1String("--two-stream")))
        return usage();
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    // The whole of standard input is read before any report row is printed, so nothing appears
    // until input ends.
    for (const QString &row : progressReport(input.readAll(), !args.isEmpty()))
        out() << row << '\n';
    return 0;
}

// Video links are tried before playlist links. A text that both recognisers accept is therefore
// reported as a video, and text matching neither prints "none".
int linkCommand(const QStringList &args)
{
    if (args.size() != 1)
        return usage();
    // Prints the site tag, the id and the canonical link rebuilt from them.
    if (const auto ref = recognizeLink(args.first()))
        out() << ref->tag << '\t' << ref->id << '\t' << CanonicalLink(*ref) << '\n';
    else if (const auto list = recognizePlaylistLink(args.first()))
        out() << QString::fromUtf16(kPlaylistTag) << '\t' << *list << '\t'
              << playlistLink(SiteAddresses::standard(), *list) << '\n';
    else
        out() << "none\n";
    return 0;
}

// With no arguments the HTTP status is 0. Only the exact pair "--http-status N" with a
// non-negative integer is accepted.
int diagnoseCommand(const QStringList &args)
{
    int httpStatus = 0;
    if (args.size() == 2 && args.at(0) == u"--http-status"_qs) {
        bool valid = false;
        httpStatus = args.at(1).toInt(&valid);
        if (!valid || httpStatus < 0)
            return usage();
    } else if (!args.isEmpty()) {
        return usage();
    }
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    // The output is decoded as console output into lines, which are rejoined with newlines before
    // classification.
    const QString output = decodeConsoleOutput(input.readAll()).join(u'\n');
    // Only the key of the diagnosed cause is printed.
    out() << failureCauseKey(diagnoseFailure(output, httpStatus).cause) << '\n';
    return 0;
}

// One line per tool as the application finds it: name, version, age in days, source (managed or
// the path found on PATH) and state; "-" stands for what is unknown or absent.
int toolsCommand(const QStringList &args)
{
    // Discovery runs asynchronously in the event loop. Its OnFinished callback prints three lines
    // and ends the loop, so exec returns 0.
    if (!args.isEmpty())
        return usage();
    ToolDiscovery discovery;
    discovery.OnFinished = [](ToolDiscovery *, const ToolsReport &report) {
        const auto line = [](const char *name, const ToolStatus &tool) {
            const QString none = QStringLiteral("-");
            out() << name << '\t' << (tool.version.isEmpty() ? none : tool.version) << '\t'
                  << (tool.ageDays < 0 ? none : QString::number(tool.ageDays)) << '\t'
                  << (tool.managed ? QStringLiteral("managed") : tool.path.isEmpty() ? none : tool.path) << '\t'
                  << toolStateKey(tool.state) << '\n';
        };
        line("extractor", report.extractor);
        line("runtime", report.runtime);
        line("converter", report.converter);
        QCoreApplication::exit(0);
    };
    // The search inputs are the user's tools folder, the PATH variable, and an empty third value.
    discovery.Start({ToolsFolder::forUser().path(), qEnvironmentVariable("PATH"), QString()});
    return QCoreApplication::exec();
}

// Options of update-extractor and install-runtime: [--api BASE] [--keyring FILE] [--into DIR]
// [--stall-timeout SECONDS]. Without --api the real release service, without --keyring the
// shipped key, without --into the user's tools folder.
std::optional<ToolUpdateOptions> toolUpdateOptions(const QStringList &args, bool takesKeyring)
{
    // Arguments are read in option/value pairs. An odd count, an unknown option, or "--keyring"
    // when takesKeyring is false gives nullopt.
    ToolUpdateOptions options;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return std::nullopt;
        const QString &option = args.at(i);
        const QString &value = args.at(i + 1);
        if (option == u"--api"_qs)
            options.source = ReleaseSource::at(value);
        else if (option == u"--keyring"_qs && takesKeyring)
            options.keyring = value;
        else if (option == u"--into"_qs)
            options.folder = ToolsFolder(value);
        else if (option == u"--stall-timeout"_qs && value.toInt() > 0)
            options.stallTimeoutSeconds = value.toInt();
        else
            return std::nullopt;
    }
    return options;
}

// Runs the update in this program's event loop; the exit code is 0 on success, 1 on failure
// with the failed step named on standard error.
int runToolUpdate(ToolUpdate &update)
{
    // Progress reports are turned off, so the only output is the single line written when the
    // update ends.
    update.OnProgress = nullptr;
    update.OnEnd = [](ToolUpdate *sender, const ToolOutcome &outcome) {
        if (outcome.ok()) {
            out() << managedToolName(sender->tool()) << '\t' << outcome.version << '\t'
                  << (outcome.upToDate ? "up-to-date" : "installed") << '\n';
        } else {
            err() << managedToolName(sender->tool()) << ": failed at " << toolFailureName(outcome.failure) << ": "
                  << outcome.reason << '\n';
        }
        // Both streams are flushed before the loop is asked to stop, so the result line is out
        // before exec returns.
        out().flush();
        err().flush();
        QCoreApplication::exit(outcome.ok() ? 0 : 1);
    };
    update.Start();
    return QCoreApplication::exec();
}

// Passes true so that "--keyring" is accepted.
int updateExtractorCommand(const QStringList &args)
{
    const std::optional<ToolUpdateOptions> options = toolUpdateOptions(args, true);
    if (!options)
        return usage();
    ExtractorUpdate update(*options);
    return runToolUpdate(update);
}

// Passes false, so "--keyring" is rejected for the runtime.
int installRuntimeCommand(const QStringList &args)
{
    const std::optional<ToolUpdateOptions> options = toolUpdateOptions(args, false);
    if (!options)
        return usage();
    RuntimeInstall install(*options);
    return runToolUpdate(install);
}

// Accepts "NAME" or "NAME --into DIR", where NAME must equal the managed tool name of the
// extractor or the runtime.
int revertToolCommand(const QStringList &args)
{
    if ((args.size() != 1 && args.size() != 3) || (args.size() == 3 && args.at(1) != u"--into"_qs))
        return usage();
    ManagedTool tool = ManagedTool::Extractor;
    if (args.first() == managedToolName(ManagedTool::Runtime))
        tool = ManagedTool::Runtime;
    else if (args.first() != managedToolName(ManagedTool::Extractor))
        return usage();
    const ToolsFolder folder = args.size() == 3 ? ToolsFolder(args.at(2)) : ToolsFolder::forUser();
    // Works on the given folder directly without an event loop, so its result is printed at once.
    const ToolOutcome outcome = revertManagedTool(folder, tool);
    if (!outcome.ok()) {
        err() << args.first() << ": failed at " << toolFailureName(outcome.failure) << ": " << outcome.reason << '\n';
        return 1;
    }
    // The name is echoed exactly as the user typed it, followed by the version returned for the
    // revert.
    out() << args.first() << '\t' << outcome.version << "\treverted\n";
    return 0;
}

// Prints the list's title, then id, title and duration in seconds (-1: unknown) per entry.
int playlistCommand(const QStringList &args)
{
    // The flat listing is read whole from standard input. Input readPlaylist cannot parse exits
    // with 1 instead of printing a partial list.
    if (!args.isEmpty())
        return usage();
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    const std::optional<Playlist> playlist = readPlaylist(input.readAll());
    if (!playlist) {
        err() << "not a list's flat listing\n";
        return 1;
    }
    out() << playlist->title << '\n';
    for (const PlaylistEntry &entry : playlist->entries)
        out() << entry.videoId << '\t' << entry.title << '\t' << entry.duration << '\n';
    return 0;
}

// Prints the row a queue item with the chosen variant downloads, as the formats command does.
int pickVariantCommand(const QStringList &args)
{
    // Reads option/value pairs. A trailing unpaired argument is skipped by the loop and then
    // caught by the odd-count check below.
    QString label, locale;
    for (qsizetype i = 0; i + 1 < args.size(); i += 2) {
        if (args.at(i) == u"--variant"_qs) label = args.at(i + 1);
        else if (args.at(i) == u"--locale"_qs) locale = args.at(i + 1);
        else return usage();
    }
    // The label must be one the format catalogue knows, so a missing "--variant" gives usage.
    if (args.size() % 2 != 0 || catalogueLabel(label).isEmpty())
        return usage();
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    const QStringList lines = splitLines(QString::fromUtf8(input.readAll()));
    // The fixed id "VID" and title "T" only feed the file name, which is not printed. The 4320p60
    // flag is off.
    const auto row = pickVariant(buildVariantRows(lines, u"VID"_qs, u"T"_qs, false, userLanguageCode(locale)), label);
    if (row)
        out() << row->label << '\t' << row->primarySelector << '\t' << row->secondarySelector << '\n';
    else
        out() << "none\n";
    return 0;
}

} // namespace

// The command word decides the application type before Qt starts, because QApplication needs a
// platform plugin and QCoreApplication does not.
int main(int argc, char **argv)
{
    // Only the progress bar and the screenshots draw, which needs the desktop's fonts; no
    // window is ever shown on a screen.
    std::unique_ptr<QCoreApplication> application;
    if (argc > 1 && (qstrcmp(argv[1], "progressbar") == 0 || qstrcmp(argv[1], "screenshots") == 0)) {
        // An offscreen platform that the user has already set is kept; otherwise offscreen is
        // forced so drawing works without a display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    // mid(1) drops the program name. takeFirst below then removes the command word, so each
    // command sees only its own arguments.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const std::map<QString, std::function<int(const QStringList &)>> commands = {
        {QStringLiteral("link"), linkCommand},
        {QStringLiteral("progressbar"), progressBarCommand},
        {QStringLiteral("history"), historyCommand},
        {QStringLiteral("config"), configCommand},
        {QStringLiteral("watchpage"), watchPageCommand},
        {QStringLiteral("formats"), formatsCommand},
        {QStringLiteral("thumb"), thumbCommand},
        {QStringLiteral("screenshots"), screenshotsCommand},
        {QStringLiteral("xvpage"), secondSitePageCommand},
        {QStringLiteral("httpprogress"), httpProgressCommand},
        {QStringLiteral("sizetext"), sizeTextCommand},
        {QStringLiteral("diagnose"), diagnoseCommand},
        {QStringLiteral("progress"), progressCommand},
        {QStringLiteral("tools"), toolsCommand},
        {QStringLiteral("update-extractor"), updateExtractorCommand},
        {QStringLiteral("install-runtime"), installRuntimeCommand},
        {QStringLiteral("revert-tool"), revertToolCommand},
        {QStringLiteral("playlist"), playlistCommand},
        {QStringLiteral("pick-variant"), pickVariantCommand},
    };
    // Lookup is by exact, case-sensitive command word; anything else prints usage.
    const auto command = commands.find(args.takeFirst());
    if (command == commands.end())
        return usage();
    const int code = command->second(args);
    // The shared output stream is flushed before returning, because the buffered stream may still
    // hold lines the command wrote.
    out().flush();
    return code;
}
