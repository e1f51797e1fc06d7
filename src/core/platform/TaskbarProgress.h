#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

enum class TaskbarState { None, Indeterminate, Normal, Error, Paused };

// Progress on the application's launcher icon, through the launcher-entry signal of the session
// bus (com.canonical.Unity.LauncherEntry), which the common docks and panels show. There is no
// indeterminate form there: it hides the progress like "none"; error and paused mark the icon
// urgent. An update that changes neither the whole percentage nor the state sends nothing.
class TaskbarProgress {
public:
    static TaskbarProgress &instance();

    // True when a session bus is there to carry the signal.
    bool setUp();
    bool available() const { return available_; }

    void setState(TaskbarState state);
    // A value shows the progress again after "none" or "indeterminate".
    void setValue(qint64 value, qint64 maximum);

    TaskbarState state() const { return state_; }
    double progress() const { return progress_; }

    // Tests see every update's properties through this instead of the bus; an empty recorder
    // restores the bus. Setting a recorder makes the facility available.
    using Recorder = std::function<void(const QVariantMap &properties)>;
    void setRecorder(Recorder recorder);

    static inline const QString kDesktopFileId = QStringLiteral("com.quenfield.Vellora.desktop");

private:
    void send();

    struct Shown {
        int percent;
        TaskbarState state;
    };

    bool available_ = false;
    TaskbarState state_ = TaskbarState::None;
    double progress_ = 0;
    Recorder recorder_;
    std::optional<Shown> sent_; // what the last signal said
};
