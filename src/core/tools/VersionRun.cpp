/*
 * Runs a program through ConsoleCapture with limits on its output and its run time, and reports
 * the result through OnEnd by a queued call. The capture's finish handler and the timer race, and
 * whichever comes first builds the answer.
 */
#include "tools/VersionRun.h"

#include "process/ConsoleCapture.h"

VersionRun::VersionRun(QObject *parent) : QObject(parent)
{
    limit_.setSingleShot(true);
    connect(&limit_, &QTimer::timeout, this, [this] {
        // A run that has already ended is left to its finish handler.
        if (!run_ || !run_->IsRunning())
            return;
        run_->Stop();
        VersionAnswer answer;
        answer.failure = QStringLiteral("it did not answer within %1 seconds").arg(TimeoutMs / 1000);
        finish(answer);
    });
}

VersionRun::~VersionRun() = default;

void VersionRun::Start(const QStringList &arguments)
{
    run_ = std::make_unique<ConsoleCapture>();
    run_->OutputLimit = 64 * 1024;
    run_->OnFinished = [this](ConsoleCapture *run) {
        // Stopping the timer keeps the timeout from reporting as well.
        limit_.stop();
        VersionAnswer answer;
        answer.ran = true;
        answer.exitCode = run->ExitCode();
        answer.output = QString::fromUtf8(run->Output()).trimmed();
        finish(answer);
    };
    if (!run_->Start(arguments)) {
        VersionAnswer answer;
        answer.failure = QStringLiteral("it cannot be run: %1").arg(run_->StartError());
        finish(answer);
        return;
    }
    limit_.start(TimeoutMs);
}

void VersionRun::finish(const VersionAnswer &answer)
{
    // Being queued, OnEnd never runs inside Start or inside the capture's own callback.
    QMetaObject::invokeMethod(this, [this, answer] {
        if (OnEnd)
            OnEnd(this, answer);
    }, Qt::QueuedConnection);
}
