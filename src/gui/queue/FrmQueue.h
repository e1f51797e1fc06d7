#pragma once

#include "queue/QueueTexts.h"

#include <QDialog>

class DownloadQueue;
class QLabel;
class QPushButton;
class QTreeWidget;

// The queue's window: every item with its state, the whole ("3 of 12"), and Cancel item, Cancel
// all and Retry failed. It shows the queue and hands the buttons to it; it owns nothing.
class FrmQueue : public QDialog {
    Q_OBJECT
public:
    FrmQueue(DownloadQueue *queue, QueueTextLookup text, QWidget *parent = nullptr);

    // One item's row, or every row after items came or went.
    void showItem(int index);
    void showAll();

    QTreeWidget *list() const { return list_; }
    QLabel *whole() const { return whole_; }
    QPushButton *cancelItemButton() const { return cancelItem_; }
    QPushButton *cancelAllButton() const { return cancelAll_; }
    QPushButton *retryFailedButton() const { return retryFailed_; }

private:
    void showTexts();
    void showButtons();

    DownloadQueue *queue_;
    QueueTextLookup text_;
    QTreeWidget *list_;
    QLabel *whole_;
    QPushButton *cancelItem_;
    QPushButton *cancelAll_;
    QPushButton *retryFailed_;
};
