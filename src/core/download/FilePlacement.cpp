#include "download/FilePlacement.h"

#include "download/JobFiles.h"

FilePlacement::FilePlacement(QObject *parent) : QObject(parent) {}

FilePlacement::~FilePlacement()
{
    cancel();
    if (worker_.joinable())
        worker_.join();
}

void FilePlacement::start(const QString &source, const QString &folder, const QString &name,
                          const QString &extension, const QString &stagingFolder)
{
    if (worker_.joinable())
        return;
    stop_ = std::make_shared<std::atomic<bool>>(false);
    worker_ = std::thread([this, stop = stop_, source, folder, name, extension, stagingFolder] {
        FilePlacementResult result;
        result.path = placeWithoutReplacing(source, folder, name, extension, stagingFolder, &result.reason, stop.get());
        result.canceled = result.path.isEmpty() && stop->load();
        // A report posted to a placement destroyed meanwhile is dropped with it: the destructor
        // waits for this thread first.
        QMetaObject::invokeMethod(this, [this, result] { ended(result); }, Qt::QueuedConnection);
    });
}

void FilePlacement::cancel()
{
    if (stop_)
        stop_->store(true);
}

void FilePlacement::ended(const FilePlacementResult &result)
{
    if (worker_.joinable())
        worker_.join(); // its last act was to post this report
    if (OnEnded)
        OnEnded(this, result);
}
