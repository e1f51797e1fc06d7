/*
 * Drives the history drop-down under the link box. It fills the list from the history store,
 * either whole or filtered by a search, with a thumbnail for each row. It turns keys and clicks on
 * the list, its bar and the toggle button into hiding, dismissing or picking. It reports back only
 * through its std::function members: Text for the count line, OnPicked with the video id,
 * OnDismissed, and OnWriteFailed when the store could not write its tidied file. Each row keeps
 * its video id in Qt::UserRole and its stored title in UserRole + 1.
 */
#include "history/HistoryDropDown.h"

#include "widgets/Pictures.h"
#include "history/ThumbnailCache.h"
#include "history/HistoryList.h"
#include "history/HistoryStore.h"
#include "history/Thumbnail.h"
#include "platform/AtomicFile.h"
#include "platform/PlainText.h"
#include "settings/LanguageKeys.h"
#include "sources/LinkRecognition.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

HistoryDropDown::HistoryDropDown(const AppFolders &folders, const HistoryDropDownControls &controls, QObject *parent)
    : QObject(parent), folders_(folders), controls_(controls), viewport_(controls.list->viewport())
{
    // The list and its viewport are filtered for keys and clicks, and the bar and count label for
    // presses that dismiss. The viewport pointer is kept in viewport_ for the comparisons in
    // eventFilter.
    for (QObject *watched : std::initializer_list<QObject *>{controls_.list, controls_.list->viewport(), controls_.bar,
                                                             controls_.count})
        watched->installEventFilter(this);
    connect(controls_.closeButton, &QToolButton::clicked, this, &HistoryDropDown::dismiss);
    // The toggle button is optional and is filtered only to refresh its tool tip.
    if (controls_.toggleButton)
        controls_.toggleButton->installEventFilter(this);
}

bool HistoryDropDown::isVisible() const
{
    return controls_.panel->isVisible();
}

int HistoryDropDown::count() const
{
    return controls_.list->count();
}

QString HistoryDropDown::firstId() const
{
    // Returns an empty text when the list has no rows.
    return count() > 0 ? controls_.list->item(0)->data(Qt::UserRole).toString() : QString();
}

void HistoryDropDown::show()
{
    controls_.panel->show();
    controls_.panel->raise();
}

void HistoryDropDown::hide()
{
    if (controls_.panel->isVisible())
        controls_.panel->hide();
}

void HistoryDropDown::clear()
{
    controls_.list->clear();
}

void HistoryDropDown::dismiss()
{
    // Unlike hide(), this also reports through OnDismissed. The close button and presses on the
    // bar or count label come here.
    hide();
    if (OnDismissed)
        OnDismissed();
}

void HistoryDropDown::showRows(const QList<Row> &rows)
{
    // One 80 by 45 placeholder is made per refill and copied into every row that has no usable
    // cached thumbnail.
    const QPixmap placeholder = Pictures::defaultThumbnail(80, 45);
    QListWidget *list = controls_.list;
    // Updates stay off during the refill, so the list repaints once at the end instead of once per
    // row.
    list->setUpdatesEnabled(false);
    list->clear();
    for (const Row &row : rows) {
        // Titles may come from an imported file: they show without control characters, cut.
        auto *item = new QListWidgetItem(displaySafeText(row.caption, row.caption.size()), list);
        item->setData(Qt::UserRole, row.videoId);
        item->setData(Qt::UserRole + 1, row.storedTitle);
        // The tool tip shows the stored title cut to 300 characters, a blank line, then the
        // canonical link built from the main service and the row's id.
        item->setToolTip(plainToolTip(u' ' + displaySafeText(row.storedTitle, 300) + QStringLiteral(" \n\n ")
                                      + CanonicalLink({VideoRef::kMainService, row.videoId}) + QStringLiteral(" \n")));
        QPixmap picture = placeholder;
        QByteArray jpeg;
        const QString thumbnail = cachedThumbnailPath(folders_, row.videoId);
        // A missing cache path, an unreadable file or a picture that fails to scale all leave the
        // placeholder in place.
        if (!thumbnail.isEmpty() && readWholeFile(thumbnail, jpeg)) {
            if (const auto scaled = scalePictureIntoBox(jpeg, 80, 45, Qt::black))
                picture = QPixmap::fromImage(*scaled);
        }
        item->setIcon(picture);
    }
    list->setUpdatesEnabled(true);
}

void HistoryDropDown::LlenarLstHistorialTodos()
{
    QList<Row> rows;
    WriteResult written;
    // read reports in written whether tidying the file could be saved. A failure is passed on, but
    // the rows that were read are still shown.
    for (const HistoryEntry &entry : HistoryStore(folders_).read(&written))
        rows.append({historyCaption(entry.title, true), entry.id, entry.title});
    if (!written && OnWriteFailed)
        OnWriteFailed(written);
    showRows(rows);
    // The singular key is used only for exactly one row. For example, 3 rows give
    // Str_HistorialTotalVarios with the argument "3".
    if (Text)
        controls_.count->setText(Text(count() == 1 ? Key::Str_HistorialTotalUno : Key::Str_HistorialTotalVarios,
                                      {QString::number(count())}));
}

void HistoryDropDown::fillFromSearch(const QString &searchText)
{
    QList<Row> rows;
    WriteResult written;
    for (const HistoryEntry &entry : HistoryStore(folders_).search(searchText, &written))
        rows.append({historyCaption(entry.title, false), entry.id, entry.title});
    if (!written && OnWriteFailed)
        OnWriteFailed(written);
    showRows(rows);
    // Only a search preselects its first row, so Enter in the list picks the top result.
    if (count() > 0)
        controls_.list->setCurrentRow(0);
    if (Text)
        controls_.count->setText(Text(count() == 1 ? Key::Str_HistorialResultadoUno : Key::Str_HistorialResultadoVarios,
                                      {QString::number(count())}));
}

void HistoryDropDown::pickCurrent()
{
    // The drop-down hides even when no item is current, and OnPicked always sees it already
    // hidden.
    hide();
    const QListWidgetItem *item = controls_.list->currentItem();
    if (item && OnPicked)
        OnPicked(item->data(Qt::UserRole).toString());
}

bool HistoryDropDown::eventFilter(QObject *watched, QEvent *event)
{
    QListWidget *list = controls_.list;
    const QEvent::Type type = event->type();
    if (watched == controls_.toggleButton) {
        // The hint is set when the tool tip is about to show, so it matches the current
        // visibility. Returning false lets the tip still appear.
        if (type == QEvent::ToolTip && Text)
            controls_.toggleButton->setToolTip(
                Text(isVisible() ? Key::FrmVellora_BtnHistorialHide_Hint : Key::FrmVellora_BtnHistorialShow_Hint, {}));
        return false;
    }
    // The viewport is compared by the pointer kept at the start: the list may be half
    // destroyed when its viewport's last events arrive.
    if (watched == list || watched == viewport_) {
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Escape only hides the drop-down; OnDismissed is not called.
            if (key == Qt::Key_Escape) {
                hide();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                pickCurrent();
                return true;
            }
        } else if (type == QEvent::MouseButtonRelease && watched == viewport_) {
            // The release position is in viewport coordinates, as itemAt expects. A release over
            // empty space picks whatever row was already current.
            if (QListWidgetItem *item = list->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint()))
                list->setCurrentItem(item);
            pickCurrent();
            return true;
        } else if (type == QEvent::FocusOut && watched == list && isVisible()) {
            // Leaving the list puts the drop-down away, unless the focus came straight back.
            QTimer::singleShot(0, this, [this] {
                // The check runs one event-loop turn later, after focus has settled. If the
                // drop-down was hidden in the meantime, nothing more happens.
                if (!controls_.list->hasFocus() && isVisible())
                    dismiss();
            });
        }
        return false;
    }
    // The press still reaches its widget, since false is returned.
    if ((watched == controls_.bar || watched == controls_.count) && type == QEvent::MouseButtonPress)
        dismiss();
    return false;
}
