#pragma once

#include "platform/AppFolders.h"

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

// The History Manager sub-menu's three commands on the history file: backup to a chosen file,
// import from one (after a confirmation), and the clean dialog. Each runs on from the answers of
// its dialogs; none waits in an event loop of its own.
class HistoryCommands : public QObject {
    Q_OBJECT
public:
    HistoryCommands(const AppFolders &folders, QWidget *window);

    void MnuRespaldarHistorialClick();
    void MnuImportarHistorialClick();
    void MnuLimpiarHistorialClick();

    // What the commands need of the main window.
    std::function<QString(const QString &key)> Text;          // a stored language text, templates filled
    std::function<void()> OnHideDropDown;                     // hide the history drop-down
    std::function<int()> OnFillDropDown;                      // fill it with the whole history; its row count
    std::function<void(const QString &text, int kind)> OnShowMessage; // kind 1 information, 2 warning
    std::function<QString()> CurrentVideoId;
    std::function<void()> OnCleanDialogClosed;                // the link box takes the focus

    // The folders the two file dialogs start in: the documents folder, then the folder of the
    // last file chosen.
    QString saveDialogFolder;
    QString openDialogFolder;

private:
    QString text(const QString &key) const { return Text ? Text(key) : QString(); }
    void showMessage(const QString &message, int kind) const;

    AppFolders folders_;
    QWidget *window_;
};
