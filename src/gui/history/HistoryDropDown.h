#pragma once

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"

#include <QObject>
#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QListWidget;
class QToolButton;

// The controls of the drop-down under the link box.
struct HistoryDropDownControls {
    QFrame *panel = nullptr;     // PnlHistorial
    QListWidget *list = nullptr; // LstHistorial
    QFrame *bar = nullptr;       // its bottom bar
    QLabel *count = nullptr;     // the bar's count text
    QToolButton *closeButton = nullptr;
    QToolButton *toggleButton = nullptr; // BtnHistorial: its hint says whether it shows or hides
};

// The history drop-down: the whole history or the search results with their thumbnails, a
// count in its bottom bar, and the picking of an entry by click or Enter.
class HistoryDropDown : public QObject {
    Q_OBJECT
public:
    HistoryDropDown(const AppFolders &folders, const HistoryDropDownControls &controls, QObject *parent = nullptr);

    // The language's text for a key, filled with its arguments.
    std::function<QString(const QString &key, const QStringList &arguments)> Text;
    // An entry was picked; the drop-down is already hidden.
    std::function<void(const QString &videoId)> OnPicked;
    // The user put the drop-down away (Escape, its bar, its close button, leaving the list).
    std::function<void()> OnDismissed;
    // Tidying the history file while filling the list failed to write it.
    std::function<void(const WriteResult &failure)> OnWriteFailed;

    void fillFromSearch(const QString &searchText);
    void LlenarLstHistorialTodos();
    void hide();
    // Empties the list (hiding it with the history button does).
    void clear();
    bool isVisible() const;
    int count() const;
    // Shows the drop-down on top of the window's other controls.
    void show();
    // The first entry's id (Enter in the link box takes it, whatever is highlighted).
    QString firstId() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row {
        QString caption;
        QString videoId;
        QString storedTitle;
    };
    void showRows(const QList<Row> &rows);
    void pickCurrent();
    void dismiss();

    AppFolders folders_;
    HistoryDropDownControls controls_;
    QWidget *viewport_;
};
