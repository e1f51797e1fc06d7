#pragma once

#include "formats/FormatCatalogue.h"
#include "queue/DownloadQueue.h"
#include "queue/QueueTexts.h"

#include <QObject>
#include <QPointer>

#include <functional>

class FrmQueue;
class QAction;
class QLabel;
class QMenu;
class QMessageBox;

// What the queue needs of the main window.
struct QueueHost {
    QWidget *mainWindow = nullptr;
    QWidget *statusParent = nullptr; // the status line goes along its bottom edge
    QueuePlaces places;
    QueueTextLookup text;
    std::function<QString()> downloadFolder;
    std::function<void(const QString &videoId, const QString &title)> addToHistory;
    // The download window's own job runs: the queue waits for it.
    std::function<bool()> otherJobRunning;
};

// The queue on the desktop: the queue itself, its window, its one status line in the main
// window, the taskbar progress of the whole queue, and the offer to continue what a previous run
// left unfinished.
class QueueController : public QObject {
    Q_OBJECT
public:
    explicit QueueController(QueueHost host, QObject *parent = nullptr);
    ~QueueController() override;

    DownloadQueue &queue() { return *queue_; }
    // The variant row's "Add to queue": the video and the row's variant into the download folder.
    void addRow(const FormatEntry &row);
    void addItems(const QList<QueueItem> &items);
    // A menu item that opens the queue's window.
    void addMenuItem(QMenu *menu, QAction *before);
    void showWindow();
    FrmQueue *window() const;
    // Items a previous run left unfinished are held and offered with Continue or Discard.
    void offerUnfinished();
    QMessageBox *offer() const;
    // The download window's job ended: the queue may go on.
    void otherJobEnded();
    QLabel *statusLine() const { return status_; }

protected:
    // A click on the status line opens the queue's window.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void itemChanged(int index);
    void showStatus();

    QueueHost host_;
    std::unique_ptr<DownloadQueue> queue_;
    QPointer<FrmQueue> window_;
    QPointer<QMessageBox> offer_;
    QLabel *status_ = nullptr;
    bool saveFailureShown_ = false;
};
