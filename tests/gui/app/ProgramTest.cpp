// Runs the built program from prepared application folders and checks how it ends.
#include "app/CommandLine.h"
#include "settings/ProductInfo.h"
#include "app/StartupChecks.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/stat.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One minute bounds every wait on the program: its start, its end and its socket appearing.
constexpr int kProgramTimeoutMs = 60000;

// ProgramWorld builds a private application folder from the built program's files. It also builds
// an environment that keeps home, settings, cache, runtime and temporary folders under the test
// root. Tests start the program through it, often several times on the same folders.
class ProgramWorld {
public:
    ProgramWorld()
    {
        const QString built = QStringLiteral(VELLORA_APP_DIR "/");
        app_ = world_.root() + u"app/"_qs;
        QDir().mkpath(app_ + u"Languages"_qs);
        // The program, both tool files and both language files are copied. A failed copy is
        // reported by name but does not stop the constructor.
        for (const QString &name : {u"vellora"_qs, kConverterFileName, kExtractorFileName,
                                    u"Languages/English.txt"_qs, u"Languages/Spanish.txt"_qs}) {
            EXPECT_TRUE(QFile::copy(built + name, app_ + name)) << qPrintable(name);
        }
        const QString runtime = world_.root() + u"run"_qs;
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), 0700);
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        environment_.insert(u"HOME"_qs, world_.root() + u"home"_qs);
        environment_.insert(u"XDG_CONFIG_HOME"_qs, world_.root() + u"config"_qs);
        environment_.insert(u"XDG_CACHE_HOME"_qs, world_.root() + u"cache"_qs);
        environment_.insert(u"XDG_RUNTIME_DIR"_qs, runtime);
        // TMPDIR points at the test's own temporary folder, made at the end of the constructor,
        // where tests plant leftover folders to see them cleaned up.
        environment_.insert(u"TMPDIR"_qs, temporaryFolder());
        // A link given to the program is analysed at once; its requests and the extractor's
        // go to a closed port on loopback, never out to the internet. Tests that want to see
        // a request set their own proxy.
        for (const QString &variable : {u"http_proxy"_qs, u"https_proxy"_qs, u"HTTP_PROXY"_qs,
                                        u"HTTPS_PROXY"_qs, u"all_proxy"_qs, u"ALL_PROXY"_qs})
            environment_.insert(variable, u"http://127.0.0.1:9"_qs);
        // Removing no_proxy leaves no host exempt from the proxy settings above.
        environment_.remove(u"no_proxy"_qs);
        environment_.remove(u"NO_PROXY"_qs);
        QDir().mkpath(temporaryFolder());
    }

    QString app() const { return app_; }
    QString temporaryFolder() const { return world_.root() + u"tmp/"_qs; }
    // Leftover .part files placed in this cache folder are expected to be gone after a graceful
    // end.
    QString cacheFolder() const { return world_.root() + u"cache/VelloraCache/"_qs; }

    std::unique_ptr<QProcess> start(const QStringList &arguments = {}) const
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment_);
        process->setProgram(app_ + u"vellora"_qs);
        process->setArguments(arguments);
        process->start();
        // A failed start is reported but the process is still returned; callers then find it not
        // running.
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    // Runs a start to its end; returns its exit code and keeps what it wrote to standard error.
    int runToEnd(QString *errorText = nullptr, const QStringList &arguments = {}, QString *outputText = nullptr) const
    {
        auto process = start(arguments);
        EXPECT_TRUE(process->waitForFinished(kProgramTimeoutMs));
        if (errorText)
            *errorText = QString::fromUtf8(process->readAllStandardError());
        if (outputText)
            *outputText = QString::fromUtf8(process->readAllStandardOutput());
        // A crash or kill yields -1, which matches no exit code tested here, so it can never pass
        // as a normal end.
        return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    }

    // The socket of the single running instance, inside XDG_RUNTIME_DIR.
    QString socketPath() const { return world_.root() + u"run/Vellora.socket"_qs; }
    QString settingsPath() const { return world_.root() + u"config/Quenfield/Vellora/Config.vlf"_qs; }

    void setVariable(const QString &name, const QString &value) { environment_.insert(name, value); }

    // Without any display: what needs none must still work.
    void dropDisplay()
    {
        for (const QString &name : {u"QT_QPA_PLATFORM"_qs, u"DISPLAY"_qs, u"WAYLAND_DISPLAY"_qs})
            environment_.remove(name);
    }

    // True once a running instance answers on its socket.
    bool instanceAnswers() const
    {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        // A connection within 200 milliseconds counts as an answer. The socket is then dropped at
        // once without sending anything.
        const bool connected = socket.waitForConnected(200);
        socket.abort();
        return connected;
    }

private:
    TestFolders world_;
    QString app_;
    QProcessEnvironment environment_;
};

// Waits until the program either answers on its socket or stops. Returns true only if it is still
// running, so a start that ended early fails at once instead of using up the full minute.
bool waitForInstance(const ProgramWorld &world, QProcess &process)
{
    return waitUntil([&] { return process.state() != QProcess::Running || world.instanceAnswers(); },
                     kProgramTimeoutMs)
        && process.state() == QProcess::Running;
}

// SIGTERM must lead to a normal exit with code 0, meaning the program handled the signal and ended
// through its own clean-up rather than being killed by it.
void endGracefully(QProcess &process)
{
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(kProgramTimeoutMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

// Each case spoils one installed file in a fresh world and expects its own exit code, plus a
// standard error message naming the application folder in double quotes. With both tools missing
// the code is 5, the converter's code, so the converter is checked first.
TEST(Program, ComponentCheckExitCodes)
{
    const struct {
        const char *name;
        std::function<void(const QString &app)> prepare;
        int exitCode;
    } cases[] = {
        {"both tools missing", [](const QString &app) {
             QFile::remove(app + kConverterFileName);
             QFile::remove(app + kExtractorFileName);
         }, 5},
        {"converter altered", [](const QString &app) {
             QFile file(app + kConverterFileName);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("# changed\n");
         }, 6},
        {"extractor missing", [](const QString &app) { QFile::remove(app + kExtractorFileName); }, 7},
        {"extractor altered", [](const QString &app) {
             QFile file(app + kExtractorFileName);
             ASSERT_TRUE(file.open(QIODevice::Append));
             file.write("# changed\n");
         }, 8},
        {"extractor unreadable", [](const QString &app) {
             QFile::remove(app + kExtractorFileName);
             // A folder in the extractor file's place cannot be read as a file and gets the same
             // code 8 as an altered extractor.
             QDir().mkpath(app + kExtractorFileName);
         }, 8},
        {"English missing", [](const QString &app) { QFile::remove(app + u"Languages/English.txt"_qs); }, 9},
        {"Spanish missing", [](const QString &app) { QFile::remove(app + u"Languages/Spanish.txt"_qs); }, 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramWorld world;
        c.prepare(world.app());
        QString errorText;
        EXPECT_EQ(world.runToEnd(&errorText), c.exitCode);
        EXPECT_TRUE(errorText.contains(u"\""_qs + world.app() + u"\""_qs)) << qPrintable(errorText);
    }
}

// Leftovers are planted: a partial download and a hidden file in the cache, and two folders in the
// temporary folder, one named with _MEI and one with _mei.
TEST(Program, SecondStartEndsWithThreeAndExitCleansUp)
{
    ProgramWorld world;
    writeFile(world.cacheFolder() + u"piece.part"_qs, "p");
    writeFile(world.cacheFolder() + u".hidden"_qs, "h");
    writeFile(world.temporaryFolder() + u"_MEI12345/x"_qs, "x");
    writeFile(world.temporaryFolder() + u"_mei999/x"_qs, "x");

    auto first = world.start();
    ASSERT_TRUE(waitForInstance(world, *first)) << first->readAllStandardError().constData();
    // Each further start finds the running instance and ends with code 3, while the first keeps
    // running.
    EXPECT_EQ(world.runToEnd(), 3);
    EXPECT_EQ(world.runToEnd(), 3);
    EXPECT_EQ(first->state(), QProcess::Running);

    endGracefully(*first);
    // After the graceful end only the .part file and _MEI12345 are gone. The hidden file and the
    // lower-case _mei999 folder stay, so the clean-up goes by name and by case.
    EXPECT_FALSE(QFileInfo::exists(world.cacheFolder() + u"piece.part"_qs));
    EXPECT_TRUE(QFileInfo::exists(world.cacheFolder() + u".hidden"_qs));
    EXPECT_FALSE(QFileInfo::exists(world.temporaryFolder() + u"_MEI12345"_qs));
    EXPECT_TRUE(QFileInfo::exists(world.temporaryFolder() + u"_mei999/x"_qs));
}

// A termination signal from the moment the instance listens (its socket appears) ends the run
// through its clean-up: never killed by the signal itself, whatever the start was doing.
TEST(Program, TerminationDuringTheStartEndsCleanly)
{
    // Four rounds, each in a fresh world, let the signal land at different points of the start.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ProgramWorld world;
        writeFile(world.cacheFolder() + u"piece.part"_qs, "p");
        auto program = world.start();
        // The socket file appearing marks the moment the instance listens. From then on SIGTERM
        // must end the run through clean-up, which the removed .part file shows.
        ASSERT_TRUE(waitUntil([&] {
            return QFileInfo::exists(world.socketPath()) || program->state() != QProcess::Running;
        }, kProgramTimeoutMs));
        ASSERT_EQ(program->state(), QProcess::Running);
        ::kill(pid_t(program->processId()), SIGTERM);
        ASSERT_TRUE(program->waitForFinished(kProgramTimeoutMs));
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
        EXPECT_FALSE(QFileInfo::exists(world.cacheFolder() + u"piece.part"_qs));
    }
}

TEST(Program, LinkOfASecondStartGoesToTheRunningInstance)
{
    ProgramWorld world;
    auto first = world.start({u"-platform"_qs, u"offscreen"_qs});
    ASSERT_TRUE(waitForInstance(world, *first)) << first->readAllStandardError().constData();
    EXPECT_EQ(world.runToEnd(nullptr, {u"https://youtu.be/ABCDEFGHIJK"_qs}), 3);
    // A later start with two links is handed over as well and still ends with 3.
    EXPECT_EQ(world.runToEnd(nullptr, {u"https://youtu.be/ABCDEFGHIJK"_qs, u"https://youtu.be/second12345"_qs}), 3);
    EXPECT_EQ(first->state(), QProcess::Running);
    // It may still be analysing the link; the end of the session ends that too.
    endGracefully(*first);
}

TEST(Program, AnswersWithoutDisplayOrInstance)
{
    ProgramWorld world;
    auto first = world.start();
    ASSERT_TRUE(waitForInstance(world, *first)) << first->readAllStandardError().constData();
    // Later starts now run with no display variables. Version, help and an unknown option must
    // still answer on their own, and the first instance keeps running.
    world.dropDisplay();

    const struct {
        const char *name;
        QStringList arguments;
        int exitCode;
        QString output;
        QString error;
    } cases[] = {
        {"version", {u"--version"_qs}, 0, u"Vellora "_qs + ProductInfo::kVersion + u'\n', {}},
        {"help", {u"--help"_qs, u"https://youtu.be/ABCDEFGHIJK"_qs}, 0, CommandLine::usageText(), {}},
        {"unknown option", {u"--colour"_qs}, 2, {}, u"vellora: unknown option '--colour'\n"_qs + CommandLine::usageText()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString output, error;
        EXPECT_EQ(world.runToEnd(&error, c.arguments, &output), c.exitCode);
        EXPECT_EQ(output, c.output);
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(first->state(), QProcess::Running);
    endGracefully(*first);
}

// A listener on 127.0.0.1 that takes connections into its queue and never answers them.
class SilentListener {
public:
    SilentListener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed address has port 0, so bind picks a free port and getsockname reads it back
        // below.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr *>(&address), length), 0);
        // With a backlog of 8, the kernel completes incoming connections into the queue without
        // accept, so a client that sends a request never gets an answer.
        EXPECT_EQ(::listen(fd_, 8), 0);
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(fd_); }
    SilentListener(const SilentListener &) = delete;
    SilentListener &operator=(const SilentListener &) = delete;

    QString address() const { return u"http://127.0.0.1:%1"_qs.arg(port_); }
    bool connectionWaiting() const
    {
        // A poll with zero timeout returns at once; a listening socket is readable when a
        // connection waits in its queue.
        pollfd entry{fd_, POLLIN, 0};
        return ::poll(&entry, 1, 0) > 0;
    }

private:
    int fd_ = -1;
    quint16 port_ = 0;
};

// The HTTPS proxy points at the silent listener, so the page fetch for the link given at start
// connects and then hangs. After SIGTERM the program must end within two seconds (ten under the
// address sanitizer) with code 0, leaving no cache folder.
TEST(Program, TerminationDuringAPageFetchThatNeverAnswersEndsAtOnce)
{
    ProgramWorld world;
    SilentListener proxy;
    world.setVariable(u"https_proxy"_qs, proxy.address());
    world.setVariable(u"HTTPS_PROXY"_qs, proxy.address());
    auto program = world.start({u"https://youtu.be/ABCDEFGHIJK"_qs});
    ASSERT_TRUE(waitForInstance(world, *program)) << program->readAllStandardError().constData();
    ASSERT_TRUE(waitUntil([&] { return proxy.connectionWaiting(); }, kProgramTimeoutMs));

    ::kill(pid_t(program->processId()), SIGTERM);
#if defined(__SANITIZE_ADDRESS__)
    const int allowedMs = 10000; // the leak check at exit takes its time
#else
    const int allowedMs = 2000;
#endif
    ASSERT_TRUE(program->waitForFinished(allowedMs));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(world.cacheFolder()));
}

TEST(Program, KilledInstanceDoesNotBlockTheNextStart)
{
    ProgramWorld world;
    auto first = world.start();
    ASSERT_TRUE(waitForInstance(world, *first));
    // kill sends SIGKILL, so no clean-up runs and the socket file stays behind. The next start
    // must still become the running instance, which a third start ending with 3 confirms.
    first->kill();
    ASSERT_TRUE(first->waitForFinished(kProgramTimeoutMs));

    auto next = world.start();
    ASSERT_TRUE(waitForInstance(world, *next)) << next->readAllStandardError().constData();
    EXPECT_EQ(world.runToEnd(), 3);
    endGracefully(*next);
}

// The transfer library and everything it depends on are loaded on the first request, and the
// archive library on the first unpacking, not at start: an idle window has none of them mapped.
TEST(Program, AnIdleWindowHasNotLoadedTheTransferOrArchiveLibraries)
{
    ProgramWorld world;
    auto program = world.start();
    ASSERT_TRUE(waitForInstance(world, *program)) << program->readAllStandardError().constData();
    // The settings are written once the window has read them, on a first start.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(world.settingsPath()); }, kProgramTimeoutMs));

    // The program's own memory map. The Widgets check confirms the text read really belongs to the
    // program.
    const QByteArray maps = readFile(u"/proc/%1/maps"_qs.arg(program->processId()));
    ASSERT_TRUE(maps.contains("libQt6Widgets")) << "not the program's memory map";
    // None of the transfer, TLS, network, archive or XML libraries may be mapped yet.
    for (const char *library :
         {"libcurl", "libssl", "libcrypto", "libQt6Network", "libgnutls", "libkrb5", "libarchive", "libxml2"})
        EXPECT_FALSE(maps.contains(library)) << library;
    endGracefully(*program);
}

} // namespace
