/*
 * Mirrors a DownloadQueue it does not own in a two-column tree, with one top-level row per queue
 * item in the same order: the title or video id, and a state text that also serves as the tooltip.
 * showAll resizes the set of rows to the queue's size and refreshes each row. showItem refreshes
 * one row and falls back to showAll when the index has no row or no item. The buttons only call
 * the queue, and their enabled state is worked out from the queue again after every refresh and
 * selection change.
 */
#include "queue/FrmQueue.h"

#include "queue/DownloadQueue.h"
#include "settings/LanguageKeys.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

FrmQueue::FrmQueue(DownloadQueue *queue, QueueTextLookup text, QWidget *parent)
    : QDialog(parent), queue_(queue), text_(std::move(text)), list_(new QTreeWidget(this)), whole_(new QLabel(this)),
      cancelItem_(new QPushButton(this)), cancelAll_(new QPushButton(this)), retryFailed_(new QPushButton(this))
{
    setObjectName(QStringLiteral("FrmQueue"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(560, 340);
    // Column 0 takes the spare width and column 1 sizes itself to its state text.
    list_->setColumnCount(2);
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(whole_, 1);
    buttons->addWidget(cancelItem_);
    buttons->addWidget(cancelAll_);
    buttons->addWidget(retryFailed_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    connect(cancelItem_, &QPushButton::clicked, this, [this] {
        // The row index is used as the queue index; showButtons enables this button only while a
        // valid row is current.
        queue_->cancelItem(list_->indexOfTopLevelItem(list_->currentItem()));
    });
    connect(cancelAll_, &QPushButton::clicked, this, [this] { queue_->cancelAll(); });
    connect(retryFailed_, &QPushButton::clicked, this, [this] { queue_->retryFailed(); });
    connect(list_, &QTreeWidget::currentItemChanged, this, [this] { showButtons(); });
    showAll();
}

void FrmQueue::showTexts()
{
    setWindowTitle(text_(Key::FrmQueue_Caption));
    cancelItem_->setText(text_(Key::FrmQueue_CancelItem));
    cancelAll_->setText(text_(Key::FrmQueue_CancelAll));
    retryFailed_->setText(text_(Key::FrmQueue_RetryFailed));
}

void FrmQueue::showItem(int index)
{
    QTreeWidgetItem *row = list_->topLevelItem(index);
    // A missing row or item means the rows and items are out of step, so every row is rebuilt.
    if (!row || index >= queue_->items().size())
        return showAll();
    const QueueItem &item = queue_->items().at(index);
    row->setText(0, item.title.isEmpty() ? item.videoId : item.title);
    row->setText(1, queueItemStateText(item, text_));
    row->setToolTip(1, row->text(1));
    whole_->setText(queueWholeText(*queue_, text_));
    showButtons();
}

void FrmQueue::showAll()
{
    // The texts are read again at each full refresh, so a language change shows up at the next
    // one.
    showTexts();
    const qsizetype count = queue_->items().size();
    // Surplus rows are taken from the end and deleted, and missing ones are appended, so the row
    // count equals the item count before the rows are filled.
    while (list_->topLevelItemCount() > count)
        delete list_->takeTopLevelItem(list_->topLevelItemCount() - 1);
    while (list_->topLevelItemCount() < count)
        new QTreeWidgetItem(list_);
    // Each showItem also updates the whole and the buttons; the calls after the loop cover an
    // empty queue.
    for (int i = 0; i < count; ++i)
        showItem(i);
    whole_->setText(queueWholeText(*queue_, text_));
    showButtons();
}

void FrmQueue::showButtons()
{
    const QList<QueueItem> &items = queue_->items();
    const int selected = list_->indexOfTopLevelItem(list_->currentItem());
    // Cancel item is enabled only for an item that is in progress, waiting or failed.
    const bool selectable = selected >= 0 && selected < items.size()
        && (items.at(selected).inProgress() || items.at(selected).state == QueueItemState::Waiting
            || items.at(selected).state == QueueItemState::Failed);
    cancelItem_->setEnabled(selectable);
    cancelAll_->setEnabled(queue_->hasWork());
    // Retry failed needs at least one failed item.
    retryFailed_->setEnabled(std::any_of(items.cbegin(), items.cend(),
                                         [](const QueueItem &item) { return item.state == QueueItemState::Failed; }));
}
