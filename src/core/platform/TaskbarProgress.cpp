#include "platform/TaskbarProgress.h"

#include <QDBusConnection>
#include <QDBusMessage>

TaskbarProgress &TaskbarProgress::instance()
{
    static TaskbarProgress progress;
    return progress;
}

bool TaskbarProgress::setUp()
{
    available_ = recorder_ || QDBusConnection::sessionBus().isConnected();
    return available_;
}

void TaskbarProgress::setRecorder(Recorder recorder)
{
    recorder_ = std::move(recorder);
    available_ = bool(recorder_);
}

void TaskbarProgress::setState(TaskbarState state)
{
    if (!available_)
        return;
    state_ = state;
    send();
}

void TaskbarProgress::setValue(qint64 value, qint64 maximum)
{
    if (!available_)
        return;
    progress_ = maximum > 0 ? qBound(0.0, double(value) / double(maximum), 1.0) : 0.0;
    // As on the other desktops' taskbars, a value shows the progress again.
    if (state_ == TaskbarState::None || state_ == TaskbarState::Indeterminate)
        state_ = TaskbarState::Normal;
    send();
}

void TaskbarProgress::send()
{
    const bool shown = state_ == TaskbarState::Normal || state_ == TaskbarState::Error || state_ == TaskbarState::Paused;
    const QVariantMap properties{{QStringLiteral("progress"), progress_},
                                 {QStringLiteral("progress-visible"), shown},
                                 {QStringLiteral("urgent"), state_ == TaskbarState::Error || state_ == TaskbarState::Paused}};
    if (recorder_) {
        recorder_(properties);
        return;
    }
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/quenfield/Vellora"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    signal << QStringLiteral("application://") + kDesktopFileId << properties;
    QDBusConnection::sessionBus().send(signal);
}
