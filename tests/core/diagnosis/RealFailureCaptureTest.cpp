// Failures captured from the real extractor and converter at test time: the extractor runs with
// the download's own command line against the loopback server (or against addresses that
// cannot answer), and its joined output, exactly as the runner delivers it, is diagnosed.
#include "diagnosis/FailureClassifier.h"
#include "diagnosis/FailureDiagnoser.h"

#include "devsupport/LoopbackHttpServer.h"
#include "process/ConsoleCapture.h"
#include "process/DosCommand.h"
#include "process/ToolCommands.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The path of a tool installed on this machine, or empty after skipping or failing the test.
QString installedTool(const QString &name)
{
    // Searches PATH for the tool.
    const QString path = QStandardPaths::findExecutable(name);
    // On CI a missing tool is recorded as a failure; elsewhere the caller only skips the test.
    if (path.isEmpty() && qEnvironmentVariable("CI") == u"true"_qs)
        ADD_FAILURE() << qPrintable(name) << " is not installed";
    return path;
}

// A port on 127.0.0.1 that nothing listens on.
quint16 refusedPort()
{
    // SOCK_CLOEXEC keeps the probe from being inherited by processes started later.
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0, from the zeroed address, lets the kernel choose a free port, which getsockname then
    // reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(probe);
    // Once the socket is closed nothing listens on the port, so a connection to it is refused.
    return ntohs(address.sin_port);
}

// One extractor run and what it printed. Each capture lives behind a unique_ptr, so the raw
// pointer held by its callbacks stays valid while the vector grows.
struct Capture {
    QString name;
    QString url;
    QString selection;
    FailureCause cause;
    bool readOnlyFolder = false;
    std::unique_ptr<TDosCommand> runner;
    QStringList lines;
    bool ended = false;
};

TEST(RealFailures, ExtractorAgainstTheLoopbackServer)
{
    const QString extractor = installedTool(u"yt-dlp"_qs);
    if (extractor.isEmpty())
        GTEST_SKIP() << "yt-dlp is not installed";

    TestFolders world;
    LoopbackHttpServer server;
    // Not a web page in its first bytes, so the extractor takes the address for a media file.
    const QByteArray media(600000, 'v');
    server.route("/forbidden.mp4", {403, "denied"});
    server.route("/missing.mp4", {404, "missing"});
    server.route("/busy.mp4", {429, "slow down"});
    server.route("/broken.mp4", {500, "broken"});
    // The 600000-byte body is cut after 100000 bytes, so the connection drops partway through the
    // transfer.
    server.route("/cut.mp4", {.body = media, .dropAfter = 100000});
    // The connection is closed without sending any reply.
    server.route("/hangup.mp4", {.hangUp = true});
    server.route("/clip.mp4", {.body = media});

    std::vector<std::unique_ptr<Capture>> captures;
    const auto add = [&](const char *name, const QString &url, const char *selection, FailureCause cause,
                         bool readOnlyFolder = false) {
        auto capture = std::make_unique<Capture>();
        capture->readOnlyFolder = readOnlyFolder;
        capture->name = QLatin1StringView(name);
        capture->url = url;
        capture->selection = QLatin1StringView(selection);
        capture->cause = cause;
        captures.push_back(std::move(capture));
    };
    add("HTTP 403", server.url(u"/forbidden.mp4"_qs), "b", FailureCause::Forbidden);
    add("HTTP 404", server.url(u"/missing.mp4"_qs), "b", FailureCause::NotFound);
    add("HTTP 429", server.url(u"/busy.mp4"_qs), "b", FailureCause::RateLimited);
    // A server error has no cause of its own and stays unknown.
    add("HTTP 500", server.url(u"/broken.mp4"_qs), "b", FailureCause::Unknown);
    add("connection dropped mid-body", server.url(u"/cut.mp4"_qs), "b", FailureCause::Offline);
    add("closed without an answer", server.url(u"/hangup.mp4"_qs), "b", FailureCause::Offline);
    // Names under .invalid never resolve.
    add("unknown host", u"http://media.vellora-test.invalid/clip.mp4"_qs, "b", FailureCause::Offline);
    add("refused port", u"http://127.0.0.1:%1/clip.mp4"_qs.arg(refusedPort()), "b", FailureCause::Offline);
    // A plain media file offers no format "999".
    add("missing format", server.url(u"/clip.mp4"_qs), "999", FailureCause::FormatGone);
    add("folder not writable", server.url(u"/clip.mp4"_qs), "b", FailureCause::PermissionDenied, true);

    for (const std::unique_ptr<Capture> &capture : captures) {
        // One folder per capture, named from its label, e.g. "HTTP 404" becomes "HTTP-404/";
        // simplified first collapses runs of whitespace.
        const QString cache = world.root() + capture->name.simplified().replace(u' ', u'-') + u'/';
        QDir().mkpath(cache);
        capture->runner = std::make_unique<TDosCommand>();
        // The same command line a real download uses, with this capture's folder, selection and
        // URL.
        capture->runner->CommandLine = downloadCommandLine(extractor, capture->selection, cache, capture->url);
        if (capture->readOnlyFolder) {
            // The execute bit for others lets the unprivileged user reach the folder inside the
            // root.
            QFile::setPermissions(world.root(), QFile::permissions(world.root()) | QFile::ExeOther);
            // The folder gets read and execute bits only, so no one but root can write into it.
            QFile::setPermissions(cache, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
            // Root writes anywhere, so the extractor runs as an unprivileged user there.
            if (::geteuid() == 0)
                capture->runner->CommandLine.prepend(u"setpriv --reuid=65534 --regid=65534 --clear-groups "_qs);
        }
        // Each run is capped at 120 seconds.
        capture->runner->MaxTimeAfterBeginning = 120;
        Capture *raw = capture.get();
        // Only whole lines are kept, so partial progress output does not mix into the text.
        capture->runner->OnNewLine = [raw](TDosCommand *, const QString &line, TOutputType type) {
            if (type == otEntireLine)
                raw->lines.append(line);
        };
        capture->runner->OnTerminated = [raw](TDosCommand *) { raw->ended = true; };
        // All runs start together; the wait below allows 180 seconds for all of them to end.
        capture->runner->Execute();
    }
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const std::unique_ptr<Capture> &capture : captures) {
                if (!capture->ended)
                    return false;
            }
            return true;
        },
        180000));

    for (const std::unique_ptr<Capture> &capture : captures) {
        const QString output = capture->lines.join(u'\n');
        SCOPED_TRACE(qPrintable(capture->name + u":\n"_qs + output));
        ASSERT_FALSE(capture->lines.isEmpty());
        // The last printed line is the error itself, matched in any letter case.
        EXPECT_TRUE(capture->lines.constLast().toUpper().contains(u"ERROR"_qs));
        // Comparing the keys makes a failed expectation print readable cause names.
        EXPECT_EQ(failureCauseKey(diagnoseFailure(output).cause), failureCauseKey(capture->cause));
    }
}

// The missing format leaves the cause open: the follow-up run asks the real extractor again,
// hears nothing that names another cause, and learns its version.
TEST(RealFailures, FollowUpOfAMissingFormatReadsTheExtractorVersion)
{
    const QString extractor = installedTool(u"yt-dlp"_qs);
    if (extractor.isEmpty())
        GTEST_SKIP() << "yt-dlp is not installed";
    LoopbackHttpServer server;
    // A short body the extractor can fetch, so the follow-up fails only on the format selection.
    server.route("/clip.mp4", {.body = QByteArray(4096, 'v')});

    FailureDiagnoser diagnoser;
    diagnoser.extractorPath = extractor;
    std::optional<Diagnosis> diagnosis;
    FixContext context;
    diagnoser.OnDiagnosed = [&](const Diagnosis &reported, const FixContext &fix) {
        diagnosis = reported;
        context = fix;
    };
    diagnoser.diagnoseExtractorRun(
        u"ERROR: [generic] clip: Requested format is not available. Use --list-formats for a list of available formats"_qs,
        server.url(u"/clip.mp4"_qs), u"999"_qs);
    ASSERT_TRUE(waitUntil([&] { return diagnosis.has_value(); }, 60000));
    EXPECT_EQ(diagnosis->cause, FailureCause::FormatGone);
    // Only the version's leading dotted-number form is checked, so any installed release passes.
    EXPECT_TRUE(QRegularExpression(u"^\\d{4}\\.\\d{2}\\.\\d{2}"_qs).match(context.extractorVersion).hasMatch())
        << qPrintable(context.extractorVersion);
}

TEST(RealFailures, ConverterOnABrokenInput)
{
    const QString converter = installedTool(u"ffmpeg"_qs);
    if (converter.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    TestFolders world;
    const QString input = world.root() + u"Audio.mp4"_qs;
    // 4096 bytes of 'x' are not valid MP4 data, so the conversion must fail.
    writeFile(input, QByteArray(4096, 'x'));
    const QString output = world.root() + u"Song.mp3"_qs;
    ConsoleCapture run;
    bool ended = false;
    run.OnFinished = [&ended](ConsoleCapture *) { ended = true; };
    // Start returns false if the converter process could not be started.
    ASSERT_TRUE(run.Start(mp3CommandLine(converter, input, u"128k"_qs, output)));
    ASSERT_TRUE(waitUntil([&ended] { return ended; }, 60000));
    EXPECT_FALSE(QFile::exists(output));
    // Standard output plus the tail of the error output, which is where the converter prints its
    // failure.
    const QByteArray printed = run.Output() + run.ErrorTail();
    const Diagnosis diagnosis = diagnoseConverterFailure(QString::fromUtf8(printed));
    EXPECT_EQ(diagnosis.cause, FailureCause::ConverterFailed) << printed.constData();
    // lastLine keeps the converter's own message about the invalid input.
    EXPECT_TRUE(diagnosis.lastLine.contains(u"Invalid data found"_qs)) << qPrintable(diagnosis.lastLine);
}

} // namespace
