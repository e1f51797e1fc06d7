#include "process/DosCommand.h"

#include "platform/ChildSpawn.h"
#include "platform/ErrorBox.h"
#include "process/CommandLineSplit.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringDecoder>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>
#include <vector>

namespace DosCommandDetail {

namespace {

constexpr int kPieceSize = 1024;
// How long the output of an ended child is still read while a grandchild keeps the pipe open.
constexpr auto kDrainLimit = std::chrono::seconds(2);
// How long a killed child is waited for before it is left to be collected in the background: a
// child stuck in a hung file system outlasts even SIGKILL.
constexpr int kKillGraceMs = 5000;
// Events not yet handled by the owner before the worker waits for it to catch up, counted and
// by the characters they carry; the reader in turn waits while the worker is behind.
constexpr size_t kOutboxLimit = 1 << 16;
// Characters of output cut in one round of the worker before it looks at its other signals.
constexpr qsizetype kCutShare = 64 * 1024;
constexpr qsizetype kOutboxCharacterLimit = 1 << 20;
constexpr qsizetype kReaderTextLimit = 64 * 1024;

QString assertionFailure(int line)
{
    return QStringLiteral("Assertion failure (DosCommand, line %1)").arg(line);
}

void debugOutput(const QString &text)
{
    qDebug("%s", qUtf8Printable(text));
}

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

Descriptor makeEvent()
{
    return Descriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
}

void signalEvent(int fd)
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
}

void clearEvent(int fd)
{
    uint64_t value;
    [[maybe_unused]] const ssize_t got = ::read(fd, &value, sizeof value);
}

} // namespace

struct Event {
    enum Kind { Line, Echo, Char, ProcessStarted, TerminateProcess } kind;
    QString text;
    TOutputType type = otEntireLine;
    QChar character;
    qint64 processId = 0;
};

// Everything one run shares between the owner, the worker and the reader. The worker and the
// reader hold it alive; the owner's thread is the only one that calls the handlers.
struct Run {
    // Copies taken when the run started.
    QString commandLine;
    QString currentDir;
    QStringList environment;
    bool inputToOutput = false;
    int maxTimeAfterBeginning = 0;
    int maxTimeAfterLastOutput = 0;
    TDosCommand *owner = nullptr;
    TDosCommand::CharDecoding decoding;
    TDosCommand::CharEncoding encoding;
    decltype(TDosCommand::OnNewLine) onNewLine;
    decltype(TDosCommand::OnNewChar) onNewChar;
    decltype(TDosCommand::OnTerminated) onTerminated;
    decltype(TDosCommand::OnExecuteError) onExecuteError;
    decltype(TDosCommand::OnTerminateProcess) onTerminateProcess;

    std::atomic<bool> stop{false};
    std::atomic<int> endStatus{esStill_Active};
    Descriptor terminateEvent = makeEvent();
    Descriptor inputEvent = makeEvent();

    std::mutex inputMutex;
    QStringList input;

    std::mutex outboxMutex;
    std::condition_variable outboxDrained;
    std::vector<Event> outbox;
    qsizetype outboxCharacters = 0;
    bool deliveryPosted = false;
    bool finished = false;
    quint32 exitCode = 0;
    int signal = 0;
    std::optional<EDosCommand> error;

    void post(std::vector<Event> &&events, bool last = false);
    void requestStop()
    {
        stop = true;
        signalEvent(terminateEvent.get());
        std::lock_guard lock(outboxMutex);
        outboxDrained.notify_all();
    }
};

void Run::post(std::vector<Event> &&events, bool last)
{
    std::unique_lock lock(outboxMutex);
    outboxDrained.wait(lock, [this] {
        return (outbox.size() < kOutboxLimit && outboxCharacters < kOutboxCharacterLimit) || stop;
    });
    for (Event &event : events) {
        outboxCharacters += event.text.size();
        outbox.push_back(std::move(event));
    }
    if (last)
        finished = true;
    if (deliveryPosted)
        return;
    deliveryPosted = true;
    lock.unlock();
    QMetaObject::invokeMethod(owner, [owner = owner] { owner->deliver(owner->run_); }, Qt::QueuedConnection);
}

// Decoded output travelling from the reader to the worker. The reader waits while the worker has
// not taken what is there, so a child that writes faster than the owner reads is held up by the
// full pipe instead of growing our memory.
class TSyncString {
public:
    void Add(const QString &text)
    {
        std::unique_lock lock(mutex_);
        taken_.wait(lock, [this] { return value_.size() < kReaderTextLimit || released_; });
        value_ += text;
    }
    QString Take()
    {
        std::lock_guard lock(mutex_);
        taken_.notify_all();
        return std::exchange(value_, QString());
    }
    // At most the given number of characters from the front; more: whether any are left.
    QString Take(qsizetype most, bool &more)
    {
        std::lock_guard lock(mutex_);
        taken_.notify_all();
        more = value_.size() > most;
        if (!more)
            return std::exchange(value_, QString());
        QString piece = value_.left(most);
        value_.remove(0, most);
        return piece;
    }

    // Lets a waiting Add through for good: the reader is being stopped.
    void Release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        taken_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable taken_;
    QString value_;
    bool released_ = false;
};

// Reads the child's output pipe in pieces of at most 1024 bytes until the end of the data or
// until it is told to stop, handing over what one wake-up finds (up to kReaderTextLimit) at
// once. It owns the pipe's descriptor, which is closed only after its thread has ended, so the
// number can never be reused under a read.
class TReadPipe {
public:
    // The pipe's end is made non-blocking, so that a burst is read until the pipe is empty.
    TReadPipe(Run &run, Descriptor pipe) : run_(run), pipe_(std::move(pipe))
    {
        ::fcntl(pipe_.get(), F_SETFL, ::fcntl(pipe_.get(), F_GETFL) | O_NONBLOCK);
    }
    ~TReadPipe() { stopAndJoin(); }
    TReadPipe(const TReadPipe &) = delete;
    TReadPipe &operator=(const TReadPipe &) = delete;

    void start() { thread_ = std::thread([this] { execute(); }); }
    void stopAndJoin()
    {
        stop_ = true;
        signalEvent(wake_.get());
        text_.Release();
        if (thread_.joinable())
            thread_.join();
    }

    int eventFd() const { return event_.get(); }
    bool atEnd() const { return atEnd_; }
    TSyncString &text() { return text_; }

private:
    void execute()
    {
        pthread_setname_np(pthread_self(), "TReadPipe");
        QStringDecoder decoder(QStringDecoder::System);
        char buffer[kPieceSize];
        pollfd waits[2] = {{pipe_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        bool ended = false;
        while (!stop_ && !ended) {
            if (::poll(waits, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (stop_)
                break;
            // What the pipe holds now is read piece by piece and handed over at once: a busy
            // child costs the worker one hand-off and one wake-up per burst, not per piece.
            QString burst;
            while (!ended && burst.size() < kReaderTextLimit && !stop_) {
                const ssize_t got = ::read(pipe_.get(), buffer, sizeof buffer);
                if (got < 0) {
                    if (errno == EINTR)
                        continue;
                    if (errno != EAGAIN) {
                        debugOutput(QStringLiteral("EXCEPTION: TReadPipe Execute ") + assertionFailure(1343));
                        ended = true;
                    }
                    break;
                }
                if (got == 0) {
                    ended = true;
                    break;
                }
                if (run_.decoding) {
                    burst += run_.decoding(run_.owner, QByteArray(buffer, got));
                    continue;
                }
                if (burst.isNull())
                    burst.reserve(kReaderTextLimit + kPieceSize);
                const qsizetype before = burst.size();
                burst.resize(before + decoder.requiredSpace(got));
                const QChar *end = decoder.appendToBuffer(burst.data() + before, QByteArrayView(buffer, got));
                burst.truncate(end - burst.constData());
            }
            if (!burst.isEmpty()) {
                text_.Add(burst);
                signalEvent(event_.get());
            }
        }
        atEnd_ = true;
        signalEvent(event_.get());
    }

    Run &run_;
    Descriptor pipe_;
    Descriptor event_ = makeEvent();
    Descriptor wake_ = makeEvent();
    std::atomic<bool> stop_{false};
    std::atomic<bool> atEnd_{false};
    TSyncString text_;
    std::thread thread_;
};

// The worker: starts the child, waits on its five signals, cuts the output into lines, sends
// input and ends the run.
class TDosThread {
public:
    explicit TDosThread(std::shared_ptr<Run> run) : run_(std::move(run)) {}

    void execute()
    {
        pthread_setname_np(pthread_self(), "TDosThread");
        // A child that closed its input must not end us with SIGPIPE: a failed write says so.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        try {
            runChild();
        } catch (const EDosCommand &error) {
            debugOutput(QStringLiteral("EXCEPTION: TDosThread ") + error.message());
            run_->endStatus = esError;
            run_->error = error;
        }
        if (child_.pid > 0 && !childEnded_)
            killAndCollect(); // no child outlives a failed run
        if (child_.pidFd >= 0)
            ::close(child_.pidFd);
        reader_.reset();
        std::vector<Event> none;
        std::lock_guard<std::mutex> exitLock(exitMutex_);
        run_->exitCode = exitCode_;
        run_->signal = signal_;
        run_->post(std::move(none), true);
    }

private:
    void runChild()
    {
        int outputPipe[2];
        int inputPipe[2];
        if (::pipe2(outputPipe, O_CLOEXEC) != 0)
            throw ECreatePipeError(systemErrorMessage(errno));
        Descriptor outputRead(outputPipe[0]);
        Descriptor outputWrite(outputPipe[1]);
        if (::pipe2(inputPipe, O_CLOEXEC) != 0)
            throw ECreatePipeError(systemErrorMessage(errno));
        Descriptor inputRead(inputPipe[0]);
        inputWrite_ = Descriptor(inputPipe[1]);

        SpawnRequest request;
        request.arguments = splitCommandLine(run_->commandLine);
        request.workingFolder = run_->currentDir;
        request.addedVariables = run_->environment;
        request.standardInput = inputRead.get();
        request.standardOutput = outputWrite.get();
        request.standardError = outputWrite.get();
        child_ = spawnChild(request);
        if (child_.pid < 0)
            throw ECreateProcessError(run_->commandLine, systemErrorMessage(child_.error));
        if (child_.pidFd < 0) {
            killProcessGroup(child_.pid);
            reapChild(child_.pid, true);
            child_.pid = -1;
            throw ECreateProcessError(run_->commandLine, systemErrorMessage(errno));
        }
        std::vector<Event> started;
        started.push_back({Event::ProcessStarted, {}, otEntireLine, {}, child_.pid});
        run_->post(std::move(started));
        outputWrite.reset();
        inputRead.reset();

        Descriptor timer(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK));
        const itimerspec everySecond{{1, 0}, {1, 0}};
        if (!timer.valid() || ::timerfd_settime(timer.get(), 0, &everySecond, nullptr) != 0)
            throw EProcessTimer(QStringLiteral("could not start timer"));

        reader_ = std::make_unique<TReadPipe>(*run_, std::move(outputRead));
        reader_->start();
        cutter_.onLine = [this](const QString &line, TOutputType type) { lineCut(line, type); };
        if (run_->onNewChar)
            cutter_.onChar = [this](QChar c) { pending_.push_back({Event::Char, {}, otEntireLine, c, 0}); };
        cutter_.stopRequested = [this] { return run_->stop.load(); };

        waitLoop(timer.get());
        endRun();
        reader_.reset();
    }

    void waitLoop(int timerFd)
    {
        pollfd waits[5] = {{reader_->eventFd(), POLLIN, 0}, {run_->inputEvent.get(), POLLIN, 0},
                           {child_.pidFd, POLLIN, 0}, {run_->terminateEvent.get(), POLLIN, 0},
                           {timerFd, POLLIN, 0}};
        for (;;) {
            if (::poll(waits, 5, -1) < 0) {
                if (errno == EINTR)
                    continue;
                throw EDosCommand(assertionFailure(__LINE__));
            }
            // Every signal that is ready is handled in each round, so continuous output never
            // keeps the timer, the input or the child's end waiting.
            if (waits[4].revents) {
                uint64_t ticks = 0;
                if (::read(timerFd, &ticks, sizeof ticks) == sizeof ticks) {
                    secondsSinceBeginning_ += int(ticks);
                    secondsSinceLastOutput_ += int(ticks);
                }
            }
            if (waits[0].revents) {
                clearEvent(waits[0].fd);
                cutAvailable();
            }
            if (waits[1].revents) {
                clearEvent(waits[1].fd);
                sendOneInput();
            }
            if (waits[2].revents)
                noteChildEnd();
            if (run_->stop || childEnded_)
                return;
            if (run_->maxTimeAfterBeginning > 0 && secondsSinceBeginning_ > run_->maxTimeAfterBeginning)
                return;
            if (run_->maxTimeAfterLastOutput > 0 && secondsSinceLastOutput_ > run_->maxTimeAfterLastOutput)
                return;
        }
    }

    void endRun()
    {
        if (!childEnded_) {
            run_->endStatus = run_->stop ? esStop : esTime;
            // The handler hears of the kill; the child is ended without waiting for its answer.
            if (run_->onTerminateProcess) {
                std::vector<Event> notice;
                notice.push_back({Event::TerminateProcess, {}, otEntireLine, {}, 0});
                run_->post(std::move(notice));
            }
            killAndCollect();
            std::lock_guard<std::mutex> exitLock(exitMutex_);
            exitCode_ = 0; // a killed child ends with exit code 0
        } else {
            run_->endStatus = esProcess;
        }
        drainOutput();
        cutter_.finish();
        flushPending();
    }

    // Reads what the child wrote before it ended, so that its last lines are never lost; a
    // grandchild still holding the pipe open is given up on after a short while.
    void drainOutput()
    {
        // A child that outlasted its kill may hold the pipe open for good; only what is there is read.
        const auto deadline = std::chrono::steady_clock::now() + (abandoned_ ? std::chrono::seconds(0) : kDrainLimit);
        while (!reader_->atEnd()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            if (waitReadable(reader_->eventFd(), int(left.count())))
                clearEvent(reader_->eventFd());
            cutAvailable();
        }
        reader_->stopAndJoin();
        cutEverything();
    }

    // Cuts a bounded share of what the reader has collected. The rest, and what it adds
    // meanwhile, signals its event again and is cut in the next round, after the timer, the
    // input and the child's end have had their turn.
    void cutAvailable()
    {
        bool more = false;
        const QString piece = reader_->text().Take(kCutShare, more);
        if (more)
            signalEvent(reader_->eventFd());
        if (piece.isEmpty())
            return;
        cutter_.cut(piece);
        flushPending();
    }

    void cutEverything()
    {
        const QString rest = reader_->text().Take();
        if (rest.isEmpty())
            return;
        cutter_.cut(rest);
        flushPending();
    }

    void lineCut(const QString &line, TOutputType type)
    {
        if (type == otEntireLine)
            secondsSinceLastOutput_ = 0;
        pending_.push_back({Event::Line, line, type, {}, 0});
    }

    void flushPending()
    {
        if (pending_.empty())
            return;
        run_->post(std::move(pending_));
        pending_.clear();
    }

    void sendOneInput()
    {
        QString entry;
        bool more = false;
        {
            std::lock_guard lock(run_->inputMutex);
            if (run_->input.isEmpty() || run_->stop)
                return;
            entry = run_->input.takeFirst();
            more = !run_->input.isEmpty();
        }
        if (more)
            signalEvent(run_->inputEvent.get());
        QString text = entry.mid(1);
        if (entry.startsWith(u'_'))
            text += QStringLiteral("\r\n");
        if (text.isEmpty())
            return;
        const QByteArray bytes = run_->encoding ? run_->encoding(run_->owner, text) : text.toLocal8Bit();
        qsizetype written = 0;
        while (written < bytes.size()) {
            const ssize_t result = ::write(inputWrite_.get(), bytes.constData() + written, size_t(bytes.size() - written));
            if (result < 0 && errno == EINTR)
                continue;
            if (result <= 0) {
                sigset_t pipeSignal;
                sigemptyset(&pipeSignal);
                sigaddset(&pipeSignal, SIGPIPE);
                const timespec now{0, 0};
                sigtimedwait(&pipeSignal, nullptr, &now);
                throw EDosCommand(assertionFailure(690));
            }
            written += result;
        }
        if (run_->inputToOutput)
            echoInput(entry.mid(1));
    }

    void echoInput(const QString &sent)
    {
        const bool completesPartial = !cutter_.pending().isEmpty();
        const QString line = cutter_.takePending() + sent;
        pending_.push_back({Event::Echo, line, completesPartial ? otEntireLine : otBeginningOfLine, {}, 0});
        flushPending();
    }

    // The process descriptor turned readable: the child has ended but is not collected yet, so
    // its group's id is still its own. The group is ended first, so that nothing the child
    // started outlives the run, and the child is collected after that.
    void noteChildEnd()
    {
        killProcessGroup(child_.pid);
        collect(reapChild(child_.pid, true, &collectedSignal_));
    }

    void killAndCollect()
    {
        killProcessGroup(child_.pid);
        waitReadable(child_.pidFd, kKillGraceMs);
        collect(reapChild(child_.pid, false, &collectedSignal_));
        if (!childEnded_) {
            reapInBackground(child_.pid);
            abandoned_ = true;
            childEnded_ = true;
        }
    }

    void collect(int code)
    {
        if (code == kChildRunning)
            return;
        std::lock_guard<std::mutex> exitLock(exitMutex_);
        exitCode_ = quint32(qMax(code, 0));
        signal_ = collectedSignal_;
        childEnded_ = true;
    }

    std::shared_ptr<Run> run_;
    SpawnedChild child_;
    Descriptor inputWrite_;
    std::unique_ptr<TReadPipe> reader_;
    LineCutter cutter_;
    std::vector<Event> pending_;
    int secondsSinceBeginning_ = 0;
    int secondsSinceLastOutput_ = 0;
    bool childEnded_ = false;
    bool abandoned_ = false;
    int collectedSignal_ = 0;
    std::mutex exitMutex_;
    quint32 exitCode_ = 0;
    int signal_ = 0;
};

} // namespace DosCommandDetail

using DosCommandDetail::Event;
using DosCommandDetail::Run;

TDosCommand::TDosCommand(QObject *parent) : QObject(parent) {}

TDosCommand::~TDosCommand()
{
    if (run_)
        run_->requestStop();
    if (worker_.joinable())
        worker_.join();
}

TEndStatus TDosCommand::EndStatus() const
{
    return run_ ? TEndStatus(run_->endStatus.load()) : endStatus_;
}

void TDosCommand::setOnCharDecoding(CharDecoding decoding)
{
    if (run_)
        throw EDosCommand(QStringLiteral("DosCommand still running"));
    onCharDecoding_ = std::move(decoding);
}

void TDosCommand::setOnCharEncoding(CharEncoding encoding)
{
    if (run_)
        throw EDosCommand(QStringLiteral("DosCommand still running"));
    onCharEncoding_ = std::move(encoding);
}

void TDosCommand::Execute()
{
    if (run_)
        throw EDosCommand(QStringLiteral("DosCommand still running"));
    if (CommandLine.isEmpty())
        throw EDosCommand(QStringLiteral("No Commandline to execute"));
    if (worker_.joinable())
        worker_.join();

    auto run = std::make_shared<Run>();
    run->commandLine = CommandLine;
    run->currentDir = CurrentDir;
    run->environment = Environment;
    run->inputToOutput = InputToOutput;
    run->maxTimeAfterBeginning = MaxTimeAfterBeginning;
    run->maxTimeAfterLastOutput = MaxTimeAfterLastOutput;
    run->owner = this;
    run->decoding = onCharDecoding_;
    run->encoding = onCharEncoding_;
    run->onNewLine = OnNewLine;
    run->onNewChar = OnNewChar;
    run->onTerminated = OnTerminated;
    run->onExecuteError = OnExecuteError;
    run->onTerminateProcess = OnTerminateProcess;

    lines_.clear();
    linesCharacters_ = 0;
    exitCode_ = 0;
    signal_ = 0;
    processInformation_ = {};
    endStatus_ = esStill_Active;
    run_ = run;
    worker_ = std::thread([run] { DosCommandDetail::TDosThread(run).execute(); });
}

void TDosCommand::Stop()
{
    if (run_)
        run_->requestStop();
}

void TDosCommand::SendLine(const QString &value, bool eol)
{
    if (!run_)
        throw EDosCommand(QStringLiteral("DosCommand not running"));
    {
        std::lock_guard lock(run_->inputMutex);
        run_->input << (eol ? u'_' : u' ') + value;
    }
    DosCommandDetail::signalEvent(run_->inputEvent.get());
}

void TDosCommand::deliver(const std::shared_ptr<Run> &current)
{
    if (!current)
        return;
    const std::shared_ptr<Run> run = current; // handlers may start a new run
    std::vector<Event> events;
    bool finished = false;
    {
        std::lock_guard lock(run->outboxMutex);
        events.swap(run->outbox);
        run->outboxCharacters = 0;
        run->deliveryPosted = false;
        finished = run->finished;
        run->outboxDrained.notify_all();
    }
    for (const Event &event : events) {
        switch (event.kind) {
        case Event::ProcessStarted:
            processInformation_.processId = event.processId;
            break;
        case Event::TerminateProcess:
            if (run->onTerminateProcess) {
                bool canTerminate = true;
                run->onTerminateProcess(this, canTerminate);
            }
            break;
        case Event::Char:
            if (run->onNewChar)
                run->onNewChar(this, event.character);
            break;
        case Event::Line:
            if (event.type == otEntireLine) {
                keepLine(event.text);
                if (OutputLines)
                    OutputLines->append(event.text);
            }
            if (run->onNewLine)
                run->onNewLine(this, event.text, event.type);
            break;
        case Event::Echo:
            // Sent input shown as output: it completes the partial line on display, or stands alone.
            if (OutputLines) {
                if (event.type == otEntireLine && !OutputLines->isEmpty())
                    OutputLines->last() = event.text;
                else
                    OutputLines->append(event.text);
            }
            if (event.type == otEntireLine && run->onNewLine)
                run->onNewLine(this, event.text, event.type);
            break;
        }
    }
    if (finished)
        endReport(run);
}

void TDosCommand::keepLine(const QString &line)
{
    lines_.append(line);
    linesCharacters_ += line.size();
    while (lines_.size() > 1 && (lines_.size() > kMaxKeptLines || linesCharacters_ > kMaxKeptCharacters))
        linesCharacters_ -= lines_.takeFirst().size();
}

void TDosCommand::endReport(const std::shared_ptr<Run> &run)
{
    if (worker_.joinable())
        worker_.join();
    exitCode_ = run->exitCode;
    signal_ = run->signal;
    endStatus_ = TEndStatus(run->endStatus.load());
    run_.reset();
    if (run->error) {
        const EDosCommand &error = *run->error;
        bool handled = false;
        const QString caption = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        try {
            if (run->onExecuteError)
                run->onExecuteError(this, error, handled);
        } catch (const EDosCommand &handlerError) {
            showErrorBox(caption, handlerError.className() + QStringLiteral("\r\n") + handlerError.message());
            handled = true;
        }
        if (!handled)
            showErrorBox(caption, error.className() + QStringLiteral("\r\n") + error.message());
    }
    if (run->onTerminated)
        run->onTerminated(this);
}
