#include "tools/ManagedToolActions.h"

#include "tools/ToolPlacement.h"
#include "tools/ToolsFolder.h"

#include <QObject>

namespace {

// Reverting swaps a managed tool with its previous copy in the tools folder.
class ManagedToolActions : public QObject, public ToolActions {
public:
    explicit ManagedToolActions(const QString &toolsFolder) : folder_(toolsFolder) {}

    void start(ToolAction action, const QString &) override
    {
        if (running_ || !offers(action))
            return;
        running_ = true;
        const ToolOutcome outcome = revertManagedTool(
            folder_, action == ToolAction::RevertExtractor ? ManagedTool::Extractor : ManagedTool::Runtime);
        QMetaObject::invokeMethod(
            this,
            [this, outcome] {
                running_ = false;
                if (OnFinished)
                    OnFinished({outcome.ok(), outcome.ok(), outcome.ok() ? QString() : toolFailureName(outcome.failure),
                                outcome.reason});
            },
            Qt::QueuedConnection);
    }

    bool running() const override { return running_; }

    bool offers(ToolAction action) const override
    {
        return action == ToolAction::RevertExtractor || action == ToolAction::RevertRuntime;
    }

private:
    ToolsFolder folder_;
    bool running_ = false;
};

} // namespace

std::unique_ptr<ToolActions> makeManagedToolActions(const AppEnvironment &environment)
{
    if (environment.toolsFolder.isEmpty())
        return nullptr;
    return std::make_unique<ManagedToolActions>(environment.toolsFolder);
}
