/*
 * Implements ToolActions on a managed tools folder. Updates build an ExtractorUpdate or
 * RuntimeInstall, which is held until it ends. Reverts call revertManagedTool at once. Every
 * action ends in finish, queued on the event loop, which frees the flow, clears the running flag
 * and turns the ToolOutcome into a ToolActionOutcome. Only one action runs at a time.
 */
#include "tools/ManagedToolActions.h"

#include "tools/ExtractorUpdate.h"
#include "tools/RuntimeInstall.h"
#include "tools/ToolPlacement.h"

#include <QObject>

namespace {

// Install, and any value outside the listed cases, falls through to "install".
QString phaseName(ToolPhase phase)
{
    switch (phase) {
    case ToolPhase::Release: return QStringLiteral("release");
    case ToolPhase::Download: return QStringLiteral("download");
    case ToolPhase::Verify: return QStringLiteral("verification");
    case ToolPhase::SelfTest: return QStringLiteral("self-test");
    case ToolPhase::Install: break;
    }
    return QStringLiteral("install");
}

// Updating the extractor and installing deno run the verified, self-tested flows; reverting swaps
// a managed tool with its previous copy. Each reports its end from the event loop.
class ManagedToolActions : public QObject, public ToolActions {
public:
    explicit ManagedToolActions(const ToolUpdateOptions &options) : options_(options) {}

    void start(ToolAction action, const QString &versionInUse) override
    {
        // A second start while running is ignored, and it never gets its own OnFinished.
        if (running_)
            return;
        running_ = true;
        // The revert completes here but is reported from the event loop, so callers see it end the
        // same way an update does.
        if (action == ToolAction::RevertExtractor || action == ToolAction::RevertRuntime) {
            const ToolOutcome outcome = revertManagedTool(
                options_.folder, action == ToolAction::RevertExtractor ? ManagedTool::Extractor : ManagedTool::Runtime);
            QMetaObject::invokeMethod(this, [this, outcome] { finish(outcome); }, Qt::QueuedConnection);
            return;
        }
        // A copy, so the version in use does not carry over into later runs.
        ToolUpdateOptions options = options_;
        if (action == ToolAction::UpdateExtractor) {
            options.versionInUse = versionInUse;
            update_ = std::make_unique<ExtractorUpdate>(options);
        } else {
            update_ = std::make_unique<RuntimeInstall>(options);
        }
        update_->OnProgress = [this](ToolUpdate *, ToolPhase phase, qint64 done, qint64 total) {
            if (OnProgress)
                OnProgress(phaseName(phase), done, total);
        };
        update_->OnEnd = [this](ToolUpdate *, const ToolOutcome &outcome) {
            // The update is let go only once it has finished reporting.
            QMetaObject::invokeMethod(this, [this, outcome] { finish(outcome); }, Qt::QueuedConnection);
        };
        update_->Start();
    }

    bool running() const override { return running_; }
    // Every action is offered whenever a tools folder exists.
    bool offers(ToolAction) const override { return true; }

private:
    void finish(const ToolOutcome &outcome)
    {
        // The flow is freed and the flag cleared before OnFinished, so the listener sees running()
        // as false and may start another action.
        update_.reset();
        running_ = false;
        // changed is true only when the action succeeded and was not already up to date.
        // failedStep stays empty on success.
        if (OnFinished)
            OnFinished({outcome.ok(), outcome.ok() && !outcome.upToDate,
                        outcome.ok() ? QString() : toolFailureName(outcome.failure), outcome.reason});
    }

    ToolUpdateOptions options_;
    std::unique_ptr<ToolUpdate> update_;
    bool running_ = false;
};

} // namespace

std::unique_ptr<ToolActions> makeManagedToolActions(const AppEnvironment &environment)
{
    // No tools folder means no actions, and the tools window then keeps its buttons disabled.
    if (environment.toolsFolder.isEmpty())
        return nullptr;
    ToolUpdateOptions options;
    options.folder = ToolsFolder(environment.toolsFolder);
    options.source = ReleaseSource{environment.sites.releaseApiBase, environment.sites.releaseAssetHosts};
    options.keyring = ExtractorUpdate::shippedKeyring();
    return std::make_unique<ManagedToolActions>(options);
}
