/*
 * Owns the DownloadQueue and wires its callbacks to the desktop. Item and list changes refresh the
 * queue window if it is open, along with the status line and the taskbar; finished items go to the
 * host's history; and a save failure is reported once. The window is created on demand and tracked
 * through a QPointer, because it deletes itself on close. While the queue has work, a label along
 * the bottom of the host's status parent shows its progress, and a click on that label opens the
 * window. offerUnfinished reads the saved queue, holds its items and lets the user continue or
 * discard them.
 */
#include "queue/QueueController.h"

#include "platform/AtomicFile.h"
#include "platform/MessageBoxes.h"
#include "platform/TaskbarProgress.h"
#include "queue/FrmQueue.h"
#include "queue/QueueFile.h"
#include "settings/LanguageKeys.h"
#include "settings/TextTemplate.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include <utility>

QueueController::QueueController(QueueHost host, QObject *parent)
    : QObject(parent), host_(std::move(host)), queue_(std::make_unique<DownloadQueue>(host_.places))
{
    queue_->Text = host_.text;
    // The queue may start only when the host reports no other job running, or when the host
    // supplies no such check.
    queue_->MayStart = [this] { return !host_.otherJobRunning || !host_.otherJobRunning(); };
    queue_->OnItemChanged = [this](DownloadQueue *, int index) { itemChanged(index); };
    queue_->OnItemsChanged = [this](DownloadQueue *) {
        if (window_)
            window_->showAll();
        showStatus();
    };
    queue_->OnAddToHistory = [this](DownloadQueue *, const QueueItem &item) {
        if (host_.addToHistory)
            host_.addToHistory(item.videoId, item.title);
    };
    queue_->OnIdle = [this](DownloadQueue *) { showStatus(); };
    // Told once: the queue tries again at every change, and a full disk stays full for a while.
    queue_->OnSaveFailed = [this](DownloadQueue *, const WriteResult &failure) {
        // std::exchange sets the flag and returns its old value: false the first time, so a box
        // shows, and true on every later failure.
        if (std::exchange(saveFailureShown_, true))
            return;
        // askMessageBox returns before the user answers, so the queue's code carries on at once.
        askMessageBox(host_.mainWindow, {host_.text(Key::FrmQueue_Caption),
                                         formatTemplate(host_.text(Key::Queue_SaveFailed), {failure.reason}),
                                         MessageIcon::Warning, MessageButtons::Ok, false},
                      [](MessageAnswer) {});
    };
    // Without a status parent there is no status line, and showStatus only updates the taskbar.
    if (host_.statusParent) {
        status_ = new QLabel(host_.statusParent);
        status_->setObjectName(QStringLiteral("queueStatusLine"));
        status_->setTextFormat(Qt::PlainText);
        // The background is filled so the line covers whatever lies beneath it in the parent.
        status_->setAutoFillBackground(true);
        status_->setCursor(Qt::PointingHandCursor);
        status_->hide();
        // The controller filters the label's events so that a click on it becomes showWindow.
        status_->installEventFilter(this);
    }
}

// The window shows the queue, so it goes first.
QueueController::~QueueController()
{
    // Deleting the QPointer's data does nothing when the window has already closed and freed
    // itself.
    delete window_.data();
    queue_->flush();
}

void QueueController::addRow(const FormatEntry &row)
{
    QueueItem item;
    item.itemId = QueueItem::newItemId();
    item.videoId = row.videoId;
    item.title = row.title;
    item.variantLabel = row.label;
    // An empty folder, whether from a missing callback or an unset folder, drops the row without
    // queueing it.
    item.folder = host_.downloadFolder ? host_.downloadFolder() : QString();
    item.intoHistory = true;
    if (item.folder.isEmpty())
        return;
    addItems({item});
}

void QueueController::addItems(const QList<QueueItem> &items)
{
    // Adding items always brings the window forward, so the new items are shown.
    queue_->add(items);
    showWindow();
}

void QueueController::addMenuItem(QMenu *menu, QAction *before)
{
    auto *action = new QAction(host_.text(Key::FrmVellora_MnuCola_Caption), menu);
    action->setObjectName(QStringLiteral("MnuCola"));
    menu->insertAction(before, action);
    connect(action, &QAction::triggered, this, [this] { showWindow(); });
    // The language may change while the program runs.
    connect(menu, &QMenu::aboutToShow, action, [this, action] { action->setText(host_.text(Key::FrmVellora_MnuCola_Caption)); });
}

FrmQueue *QueueController::window() const
{
    return window_;
}

QMessageBox *QueueController::offer() const
{
    return offer_;
}

void QueueController::showWindow()
{
    if (!window_) {
        // A window is created only when none exists; the QPointer clears itself when a closed
        // window deletes itself, so the next call builds a new one.
        window_ = new FrmQueue(queue_.get(), host_.text, host_.mainWindow);
        window_->setAttribute(Qt::WA_DeleteOnClose);
    }
    window_->showAll();
    window_->show();
    window_->raise();
}

void QueueController::offerUnfinished()
{
    QByteArray bytes;
    // Nothing is offered when the file is missing, unreadable or over the size limit, when its
    // JSON does not parse, or when its list is empty.
    if (!readWholeFile(queueFilePath(host_.places.folders), bytes, kQueueFileSizeLimit))
        return;
    const std::optional<QList<QueueItem>> items = queueFromJson(bytes);
    if (!items || items->isEmpty())
        return;
    // The items are held, not started, until the user answers.
    queue_->hold(*items);
    auto *box = new QMessageBox(QMessageBox::Question, host_.text(Key::Queue_Resume_Caption),
                                formatTemplate(host_.text(Key::Queue_Resume_Text), {QString::number(items->size())}),
                                QMessageBox::NoButton, host_.mainWindow);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *continueButton = box->addButton(host_.text(Key::Queue_Resume_Continue), QMessageBox::AcceptRole);
    box->addButton(host_.text(Key::Queue_Resume_Discard), QMessageBox::RejectRole);
    box->setDefaultButton(continueButton);
    // Any close other than Continue, including Escape or the window's close button, discards the
    // held items.
    connect(box, &QMessageBox::finished, this, [this, box, continueButton] {
        if (box->clickedButton() == continueButton) {
            queue_->continueHeld();
            showWindow();
        } else {
            queue_->discardHeld();
        }
    });
    // offer_ is a QPointer, so it becomes null again once the box deletes itself.
    offer_ = box;
    box->open();
}

void QueueController::otherJobEnded()
{
    // The queue goes on now that MayStart can return true again.
    queue_->resume();
}

bool QueueController::eventFilter(QObject *watched, QEvent *event)
{
    // Every event is passed on; a click only adds the opening of the window.
    if (watched == status_ && event->type() == QEvent::MouseButtonRelease)
        showWindow();
    return QObject::eventFilter(watched, event);
}

void QueueController::itemChanged(int index)
{
    if (window_)
        window_->showItem(index);
    showStatus();
}

void QueueController::showStatus()
{
    // hasWork drives both the taskbar and the status line.
    const bool running = queue_->hasWork();
    TaskbarProgress &taskbar = TaskbarProgress::instance();
    // While the queue runs, the taskbar shows its overall percent out of 100; once idle, the
    // taskbar is cleared only if the download window's own job is not using it.
    if (running)
        taskbar.setValue(queue_->overallPercent(), 100);
    else if (!host_.otherJobRunning || !host_.otherJobRunning())
        taskbar.setState(TaskbarState::None);
    if (!status_)
        return;
    if (!running) {
        status_->hide();
        return;
    }
    status_->setText(queueStatusLine(*queue_, host_.text));
    const QWidget *parent = host_.statusParent;
    const int height = status_->sizeHint().height();
    // The label spans the parent's full width at its bottom edge and is as tall as its size hint;
    // for example, a 600 by 400 parent with a 20-pixel hint gives the geometry 0, 380, 600, 20.
    status_->setGeometry(0, parent->height() - height, parent->width(), height);
    status_->show();
    // raise keeps the line above the parent's other children.
    status_->raise();
}
