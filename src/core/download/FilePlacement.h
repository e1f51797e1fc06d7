#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// How a placement ended.
struct FilePlacementResult {
    QString path;   // where the file now is; empty on failure
    QString reason; // the system's reason of a failure
    bool canceled = false;
};

// Places one finished file (placeWithoutReplacing) on a worker thread of its own, because syncing
// it, or copying it to another file system such as a USB disk or a network share, can take
// minutes that the window must not freeze for. The end is reported on the owner's thread. A
// cancel, or destroying the placement, stops a copy between two blocks and removes what was
// copied.
class FilePlacement : public QObject {
    Q_OBJECT
public:
    explicit FilePlacement(QObject *parent = nullptr);
    ~FilePlacement() override;

    // Does nothing while a placement runs.
    void start(const QString &source, const QString &folder, const QString &name, const QString &extension,
               const QString &stagingFolder);
    void cancel();
    bool isRunning() const { return worker_.joinable(); }

    std::function<void(FilePlacement *, const FilePlacementResult &)> OnEnded;

private:
    void ended(const FilePlacementResult &result);

    std::shared_ptr<std::atomic<bool>> stop_;
    std::thread worker_;
};
