#include "platform/TaskbarProgress.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>

TaskbarProgress &TaskbarProgress::instance()
{
    static TaskbarProgress progress;
    return progress;
}

// Connecting without a session bus would make the bus library try to launch one; the start of
// the program must not wait for that.
bool TaskbarProgress::setUp()
{
    const bool busKnown = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        || QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus"));
    available_ = recorder_ || (busKnown && QDBusConnection::sessionBus().isConnected());
    return available_;
}

void TaskbarProgress::setRecorder(Recorder recorder)
{
    recorder_ = std::move(recorder);
    available_ = bool(recorder_);
    sent_.reset();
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

// Each signal crosses the session bus and wakes the dock: one goes out only when what the dock
// shows changes, the whole percentage or the state.
void TaskbarProgress::send()
{
    const Shown now{int(progress_ * 100), state_};
    if (sent_ && sent_->percent == now.percent && sent_->state == now.state)
        return;
    sent_ = now;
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
