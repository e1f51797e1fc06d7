#pragma once

#include <QString>

#include <functional>

// What the tools window can ask of the managed tools.
enum class ToolAction { UpdateExtractor, RevertExtractor, InstallRuntime, RevertRuntime };

// How an action ended. A failed one changed nothing and names its step and the reason.
struct ToolActionOutcome {
    bool ok = false;
    bool changed = false; // false for an extractor that was already up to date
    QString failedStep;   // "network", "signature", "checksum" ...
    QString reason;
};

// The managed tools' update, install and revert flows as the tools window drives them; tests put
// in their own to show every state. Progress and the end come on the owner's thread, in order,
// never from inside start.
class ToolActions {
public:
    virtual ~ToolActions() = default;

    // versionInUse: the version of the tool the launcher runs now (empty when unknown), against
    // which a release must be newer.
    virtual void start(ToolAction action, const QString &versionInUse) = 0;
    virtual bool running() const = 0;
    // Whether this build can do the action at all; the window offers only those.
    virtual bool offers(ToolAction action) const = 0;

    // The step under way ("download", "signature" ...) and the bytes done of total (total 0: unknown).
    std::function<void(const QString &step, qint64 done, qint64 total)> OnProgress;
    std::function<void(const ToolActionOutcome &outcome)> OnFinished;
};
