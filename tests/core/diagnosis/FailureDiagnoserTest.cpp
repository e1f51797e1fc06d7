/*
 * Tests how FailureDiagnoser reports failures. Each test sets up a fresh diagnoser (extractorPath,
 * searchPath, extractorOptions or followUpLimitSeconds), installs an OnDiagnosed callback and
 * calls one diagnose method. It then polls with waitUntil, because the report only arrives after
 * the call has returned. A generic format error makes the diagnoser start a follow-up extractor
 * run; that run's warnings and verbose header can change the cause and fill the FixContext. An
 * error that already names its cause is reported without running anything. The free helpers
 * javaScriptRuntimeOnPath and extractorVersionOf are checked directly at the end.
 */
#include "diagnosis/FailureDiagnoser.h"

#include "support/TestFolders.h"

#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Link passed to every extractor diagnosis; the follow-up command line is checked to end with it,
// after the format selection.
const QString kLink = QStringLiteral("https://www.youtube.com/watch?v=aqz-KE-bpKQ");
// This error text does not settle the cause, so diagnoseExtractorRun starts a follow-up run
// instead of reporting at once; FormatGone is what stays if that run adds nothing.
const QString kGenericFormatError = QStringLiteral(
    "ERROR: [youtube] aqz-KE-bpKQ: Requested format is not available. Use --list-formats for a list of available "
    "formats");

// A stand-in extractor: a shell script that notes its arguments and prints what it is given.
QString writeScript(const QString &folder, const QString &name, const QByteArray &body)
{
    const QString path = folder + name;
    // The prefix saves "$@" to "<script>.args" before the body runs, so the file exists only if
    // the script was started. The test for a self-explaining error relies on that file being
    // absent.
    writeFile(path, "#!/bin/sh\necho \"$@\" > \"$0.args\"\n" + body);
    // Adds the owner execute bit so the diagnoser can start the script directly as a program.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    return path;
}

// Last report seen by the callback; diagnosis stays empty until OnDiagnosed fires, which is what
// the tests poll for.
struct Reported {
    std::optional<Diagnosis> diagnosis;
    FixContext context;
};

void listen(FailureDiagnoser &diagnoser, Reported &reported)
{
    // Each report overwrites both fields, so only the latest one is kept.
    diagnoser.OnDiagnosed = [&reported](const Diagnosis &diagnosis, const FixContext &context) {
        reported.diagnosis = diagnosis;
        reported.context = context;
    };
}

TEST(FailureDiagnoser, FollowUpHearsTheWarningsBehindTheGenericFormatError)
{
    TestFolders world;
    // The script prints a verbose version header, a warning about failed challenge solving and the
    // generic error, all to stderr, then exits 1.
    const QString extractor = writeScript(
        world.root(), u"extractor"_qs,
        "echo '[debug] yt-dlp version stable@2099.01.02 [0123456789] (pip)' >&2\n"
        "echo 'WARNING: [youtube] aqz-KE-bpKQ: n challenge solving failed: Some formats may be missing. Ensure you "
        "have a supported JavaScript runtime and challenge solver script distribution installed.' >&2\n"
        "echo 'ERROR: [youtube] aqz-KE-bpKQ: Requested format is not available. Use --list-formats for a list of "
        "available formats' >&2\n"
        "exit 1\n");
    // Folder holding an executable named node, handed to the diagnoser as searchPath so the
    // runtime lookup finds it there.
    const QString runtimes = world.root() + u"bin/"_qs;
    writeScript(runtimes, u"node"_qs, "exit 0\n");

    FailureDiagnoser diagnoser;
    diagnoser.extractorPath = extractor;
    diagnoser.searchPath = runtimes;
    Reported reported;
    listen(diagnoser, reported);
    // The selection "137,140" must reach the follow-up run unchanged as its -f argument.
    diagnoser.diagnoseExtractorRun(kGenericFormatError, kLink, u"137,140"_qs);
    EXPECT_FALSE(reported.diagnosis.has_value()); // never from inside the call
    // 20 seconds, because a real process is started and read.
    ASSERT_TRUE(waitUntil([&] { return reported.diagnosis.has_value(); }, 20000));

    // The warning, not the generic error, decides the cause.
    EXPECT_EQ(reported.diagnosis->cause, FailureCause::JsRuntimeMissing);
    // Version taken from the verbose header on stderr, without its channel prefix or build suffix.
    EXPECT_EQ(reported.context.extractorVersion, u"2099.01.02"_qs);
    // The runtime's name found on searchPath, not its full path.
    EXPECT_EQ(reported.context.javaScriptRuntime, u"node"_qs);
    const QByteArray arguments = readFile(extractor + u".args"_qs);
    // The follow-up only simulates, keeps the failed run's selection and link, and keeps warnings
    // on, since the warnings are what it listens for.
    EXPECT_TRUE(arguments.contains("--simulate")) << arguments.constData();
    EXPECT_TRUE(arguments.contains("-f 137,140 " + kLink.toUtf8())) << arguments.constData();
    EXPECT_FALSE(arguments.contains("--no-warnings")) << arguments.constData();
    // The diagnoser stops being busy once it has reported.
    EXPECT_FALSE(diagnoser.isBusy());
}

// The repeat runs the extractor as the failed run did: told of node when node is the runtime it
// must use, and with the long-standing line otherwise.
TEST(FailureDiagnoser, FollowUpTellsTheExtractorOfNodeAsTheFailedRunDid)
{
    for (const bool useNode : {true, false}) {
        SCOPED_TRACE(useNode);
        TestFolders world;
        const QString extractor = writeScript(world.root(), u"extractor"_qs, "exit 1\n");
        FailureDiagnoser diagnoser;
        diagnoser.extractorPath = extractor;
        diagnoser.extractorOptions.useNodeRuntime = useNode;
        Reported reported;
        listen(diagnoser, reported);
        diagnoser.diagnoseExtractorRun(kGenericFormatError, kLink, u"18"_qs);
        ASSERT_TRUE(waitUntil([&] { return reported.diagnosis.has_value(); }, 20000));
        // trimmed drops the newline that echo wrote.
        const QByteArray arguments = readFile(extractor + u".args"_qs).trimmed();
        // Example: with useNode false, the arguments end in "-f 18 <link>"; with useNode true, "
        // --js-runtimes node" follows the link.
        const QByteArray expectedEnd = "-f 18 " + kLink.toUtf8() + (useNode ? " --js-runtimes node" : "");
        EXPECT_TRUE(arguments.endsWith(expectedEnd)) << arguments.constData();
    }
}

TEST(FailureDiagnoser, ErrorThatNamesItsCauseNeedsNoFollowUp)
{
    TestFolders world;
    const QString extractor = writeScript(world.root(), u"extractor"_qs, "exit 1\n");
    FailureDiagnoser diagnoser;
    diagnoser.extractorPath = extractor;
    // An empty search path finds no runtime, so the context's runtime stays empty.
    diagnoser.searchPath = QString();
    Reported reported;
    listen(diagnoser, reported);
    diagnoser.diagnoseExtractorRun(u"ERROR: unable to download video data: HTTP Error 403: Forbidden"_qs, kLink,
                                   u"18"_qs);
    // Even a cause read straight from the text is delivered later, not during the call.
    EXPECT_FALSE(reported.diagnosis.has_value());
    ASSERT_TRUE(waitUntil([&] { return reported.diagnosis.has_value(); }));
    EXPECT_EQ(reported.diagnosis->cause, FailureCause::Forbidden);
    EXPECT_TRUE(reported.context.javaScriptRuntime.isEmpty());
    // No args file: the extractor was never started.
    EXPECT_FALSE(QFile::exists(extractor + u".args"_qs));
}

// A follow-up that hangs is ended with everything it started, and the first diagnosis stands.
TEST(FailureDiagnoser, HangingFollowUpIsKilledWithItsGroup)
{
    TestFolders world;
    const QString pidFile = world.root() + u"sleeper.pid"_qs;
    // The script starts a background sleep, saves that child's pid to "<script>.pid" and waits, so
    // the follow-up never ends by itself and leaves a grandchild behind.
    const QString extractor = writeScript(world.root(), u"extractor"_qs,
                                          "sleep 300 &\necho $! > \"$0.pid\"\nwait\n");
    FailureDiagnoser diagnoser;
    diagnoser.extractorPath = extractor;
    // The follow-up is given 2 seconds before it is ended.
    diagnoser.followUpLimitSeconds = 2;
    Reported reported;
    listen(diagnoser, reported);
    diagnoser.diagnoseExtractorRun(kGenericFormatError, kLink, u"18"_qs);
    // 30 seconds cover the 2-second limit plus the time to end the process group.
    ASSERT_TRUE(waitUntil([&] { return reported.diagnosis.has_value(); }, 30000));
    // The ended follow-up contributed nothing, so the cause is the one the generic error gives.
    EXPECT_EQ(reported.diagnosis->cause, FailureCause::FormatGone);
    EXPECT_TRUE(reported.context.extractorVersion.isEmpty());

    const QByteArray pid = readFile(extractor + u".pid"_qs).trimmed();
    ASSERT_FALSE(pid.isEmpty());
    // Gone, or a zombie waiting for a parent that no longer exists.
    EXPECT_TRUE(waitUntil([&] {
        // The stat file reads empty once the process is gone; in it, the state letter follows the
        // closing parenthesis of the command name, and Z marks a zombie.
        const QByteArray stat = readFile(u"/proc/"_qs + QString::fromLatin1(pid) + u"/stat"_qs);
        return stat.isEmpty() || stat.contains(") Z ");
    }));
}

TEST(FailureDiagnoser, LaterRequestReplacesAPendingFollowUp)
{
    TestFolders world;
    // A follow-up that would stay pending for 300 seconds.
    const QString extractor = writeScript(world.root(), u"extractor"_qs, "sleep 300\n");
    FailureDiagnoser diagnoser;
    diagnoser.extractorPath = extractor;
    std::vector<FailureCause> causes;
    diagnoser.OnDiagnosed = [&causes](const Diagnosis &diagnosis, const FixContext &) {
        causes.push_back(diagnosis.cause);
    };
    diagnoser.diagnoseExtractorRun(kGenericFormatError, kLink, u"18"_qs);
    EXPECT_TRUE(diagnoser.isBusy());
    // A converter diagnosis with empty text replaces the pending extractor follow-up instead of
    // queuing behind it.
    diagnoser.diagnoseConverterRun(QString());
    ASSERT_TRUE(waitUntil([&] { return !causes.empty(); }));
    bool drained = false; // everything queued before this marker has been delivered
    // This queued call runs after the events queued before it, so once drained is true any late
    // report from the replaced follow-up would already be in causes.
    QMetaObject::invokeMethod(&diagnoser, [&drained] { drained = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return drained; }));
    // Exactly one report: the replaced follow-up's FormatGone never arrives.
    EXPECT_EQ(causes, std::vector<FailureCause>{FailureCause::ConverterFailed});
    EXPECT_FALSE(diagnoser.isBusy());
}

TEST(FailureDiagnoser, DirectDownloadStatusDecides)
{
    FailureDiagnoser diagnoser;
    Reported reported;
    listen(diagnoser, reported);
    // Status 404 with no error text maps to NotFound, still reported after the call.
    diagnoser.diagnoseDirectDownload(404, QString());
    ASSERT_TRUE(waitUntil([&] { return reported.diagnosis.has_value(); }));
    EXPECT_EQ(reported.diagnosis->cause, FailureCause::NotFound);
}

TEST(FailureDiagnoser, DirectDownloadTransferErrorsAreOffline)
{
    // The HTTP client's own texts for a name that does not resolve, a closed port, a connection
    // closed without an answer and one dropped in the middle of the body.
    for (const QString &error : {u"Couldn't resolve host name"_qs, u"Couldn't connect to server"_qs,
                                 u"Server returned nothing (no headers, no data)"_qs, u"Transferred a partial file"_qs}) {
        SCOPED_TRACE(qPrintable(error));
        FailureDiagnoser diagnoser;
        Reported reported;
        listen(diagnoser, reported);
        // Status 0 together with the HTTP client's transfer error text counts as offline.
        diagnoser.diagnoseDirectDownload(0, error);
        ASSERT_TRUE(waitUntil([&] { return reported.diagnosis.has_value(); }));
        EXPECT_EQ(reported.diagnosis->cause, FailureCause::Offline);
    }
}

TEST(JavaScriptRuntime, FoundOnlyOnTheSearchPath)
{
    TestFolders world;
    const QString first = world.root() + u"first/"_qs;
    const QString second = world.root() + u"second/"_qs;
    writeScript(second, u"deno"_qs, "exit 0\n");
    writeScript(first, u"node"_qs, "exit 0\n");
    // The path is colon-separated; deno is chosen even though node sits in the earlier folder.
    EXPECT_EQ(javaScriptRuntimeOnPath(first + u':' + second), u"deno"_qs);
    EXPECT_EQ(javaScriptRuntimeOnPath(first), u"node"_qs);
    // The root holds the runtimes only in subfolders, which are not searched.
    EXPECT_EQ(javaScriptRuntimeOnPath(world.root()), QString());
    EXPECT_EQ(javaScriptRuntimeOnPath(QString()), QString());
}

// The version is the word after "version", with any "stable@" prefix removed and the bracketed
// build and package notes ignored.
TEST(ExtractorVersion, ReadFromTheVerboseHeader)
{
    EXPECT_EQ(extractorVersionOf(u"[debug] Encodings: locale UTF-8\n[debug] yt-dlp version stable@2023.03.04 "
                                 "[392389b7d] (debian*)\n"_qs),
              u"2023.03.04"_qs);
    EXPECT_EQ(extractorVersionOf(u"[debug] youtube-dl version 2021.12.17\n"_qs), u"2021.12.17"_qs);
    // Text without a version header gives an empty version.
    EXPECT_EQ(extractorVersionOf(u"ERROR: nothing\n"_qs), QString());
}

} // namespace
