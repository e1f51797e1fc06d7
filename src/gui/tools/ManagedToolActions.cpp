#include "tools/ManagedToolActions.h"

#include "tools/ExtractorUpdate.h"
#include "tools/RuntimeInstall.h"
#include "tools/ToolPlacement.h"

#include <QObject>

namespace {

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

ToolActionOutcome outcomeOf(const ToolOutcome &outcome)
{
    return {outcome.ok(), outcome.ok() && !outcome.upToDate, outcome.ok() ? QString() : toolFailureName(outcome.failure),
            outcome.reason};
}

class ManagedToolActions : public QObject, public ToolActions {
public:
    explicit ManagedToolActions(const ToolUpdateOptions &options) : options_(options) {}

    void start(ToolAction action, const QString &versionInUse) override
    {
        if (running())
            return;
        running_ = true;
        if (action == ToolAction::RevertExtractor || action == ToolAction::RevertRuntime) {
            const ToolOutcome outcome = revertManagedTool(
                options_.folder, action == ToolAction::RevertExtractor ? ManagedTool::Extractor : ManagedTool::Runtime);
            QMetaObject::invokeMethod(this, [this, outcome] { finish(outcome); }, Qt::QueuedConnection);
            return;
        }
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
            // The update is let go only after it has finished reporting.
            QMetaObject::invokeMethod(this, [this, outcome] { finish(outcome); }, Qt::QueuedConnection);
        };
        update_->Start();
    }

    bool running() const override { return running_; }

private:
    void finish(const ToolOutcome &outcome)
    {
        update_.reset();
        running_ = false;
        if (OnFinished)
            OnFinished(outcomeOf(outcome));
    }

    ToolUpdateOptions options_;
    std::unique_ptr<ToolUpdate> update_;
    bool running_ = false;
};

} // namespace

std::unique_ptr<ToolActions> makeManagedToolActions(const AppEnvironment &environment)
{
    if (environment.toolsFolder.isEmpty())
        return nullptr;
    ToolUpdateOptions options;
    options.folder = ToolsFolder(environment.toolsFolder);
    options.source = ReleaseSource::at(environment.sites.releaseApiBase);
    options.keyring = ExtractorUpdate::shippedKeyring();
    return std::make_unique<ManagedToolActions>(options);
}
