/*
 * Turns a tree widget of format rows into click actions. An event filter on the list's viewport
 * swallows mouse presses, records the row under the mouse as pending, gives the focus back to the
 * link box and then acts on that pending row. If the row's file still exists it is played;
 * otherwise, unless a job or the queue is busy, a Play icon is reset and a download job starts
 * with the row and the process-wide conversion settings. The caller owns the row list and shares
 * it through a pointer; icons are written to the entry and, when a widget item exists, to that
 * item too.
 */
#include "formats/VariantListActions.h"

#include "download/DownloadTexts.h"
#include "settings/LanguageKeys.h"
#include "platform/MessageBoxes.h"
#include "settings/TextTemplate.h"

#include <QEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>
#include <QTreeWidget>

VariantListActions::VariantListActions(QTreeWidget *list, QLineEdit *linkBox, QList<FormatEntry> *rows, Hooks hooks,
                                       QObject *parent)
    : QObject(parent), list_(list), viewport_(list->viewport()), linkBox_(linkBox), rows_(rows), hooks_(std::move(hooks))
{
    // The viewport receives the mouse and tooltip events and the list itself receives focus-in;
    // the filter tells them apart by the watched object.
    viewport_->installEventFilter(this);
    list_->installEventFilter(this);
    // A selection made without the mouse only records the pending row, and nothing plays or
    // downloads until LstFormatosMouseDown runs. The isEmpty check is needed because
    // LstFormatosSelectItem clears the selection, which fires this signal again with nothing
    // selected.
    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem *> selected = list_->selectedItems();
        if (!selected.isEmpty())
            LstFormatosSelectItem(list_->indexOfTopLevelItem(selected.first()));
    });
}

ConversionSettings &VariantListActions::conversionSettings()
{
    // A function-local static, so there is one instance per process, built on first use; each
    // download click overwrites it through takeFromLabel.
    static ConversionSettings settings;
    return settings;
}

bool VariantListActions::isAudioLabel(const QString &label)
{
    // This is a case-insensitive substring test, so "M4A 128k" counts as audio, as does any label
    // that contains one of the four names anywhere.
    const QString lower = label.toLower();
    return lower.contains(QLatin1String("mp3")) || lower.contains(QLatin1String("ogg"))
        || lower.contains(QLatin1String("m4a")) || lower.contains(QLatin1String("flac"));
}

QString VariantListActions::tooltip(const FormatEntry &row, const TextLookup &text)
{
    using namespace DownloadTexts;
    const bool audio = isAudioLabel(row.label);
    // No downloaded file picks a download text and a downloaded file picks a play text; the label
    // then chooses audio or video. For example, " MP3 320" with no file gives kDownloadAudioAs.
    const QString &key = row.downloadedFile.isEmpty() ? (audio ? kDownloadAudioAs : kDownloadVideoAs)
                                                      : (audio ? kPlayAudioAs : kPlayVideoAs);
    // Only one leading space is dropped, so " MP3 320" becomes "MP3 320".
    const QString label = row.label.startsWith(u' ') ? row.label.mid(1) : row.label;
    // The template is filled with a line break as its first value and the label as its second.
    return formatTemplate(text(key), {QStringLiteral("\n"), label});
}

void VariantListActions::focusLinkBox()
{
    linkBox_->setFocus();
    // The cursor goes to the end of the text, so typing continues after the link.
    linkBox_->setCursorPosition(int(linkBox_->text().size()));
}

void VariantListActions::setIcon(int row, FormatEntry::Icon icon)
{
    (*rows_)[row].icon = icon;
    // Without a widget item or an icon hook, only the entry changes. The row index must already be
    // in range because the entry is indexed without a check.
    if (QTreeWidgetItem *item = list_->topLevelItem(row); item && hooks_.icon)
        item->setIcon(0, hooks_.icon(icon));
}

QMenu *VariantListActions::contextMenu() const
{
    return contextMenu_;
}

void VariantListActions::offerAddToQueue(int row, const QPoint &globalPosition)
{
    // An index of -1 from indexOfTopLevelItem, or one past the list, shows no menu.
    if (row < 0 || row >= rows_->size())
        return;
    // The row is copied by value, so the action adds the row as it was at the right click even if
    // the list is refilled before the item is chosen.
    const FormatEntry entry = rows_->at(row);
    contextMenu_ = new QMenu(list_);
    // The menu deletes itself when it closes, and the QPointer then reads null.
    contextMenu_->setAttribute(Qt::WA_DeleteOnClose);
    QAction *add = contextMenu_->addAction(hooks_.text(Key::Queue_AddToQueue));
    add->setObjectName(QStringLiteral("addToQueue"));
    connect(add, &QAction::triggered, this, [this, entry] {
        if (OnAddToQueue)
            OnAddToQueue(entry);
    });
    contextMenu_->popup(globalPosition);
}

void VariantListActions::LstFormatosSelectItem(int row)
{
    // This only records the row; the event filter calls LstFormatosMouseDown right after to act on
    // it.
    pendingRow_ = row;
    focusLinkBox();
    list_->clearSelection();
}

void VariantListActions::LstFormatosEnter()
{
    // Focus arriving on the list is sent on to the link box unless a row is selected.
    if (list_->selectedItems().isEmpty())
        focusLinkBox();
}

void VariantListActions::LstFormatosMouseDown()
{
    // Popups are hidden on every press, even one with no pending row.
    if (hooks_.hidePopups)
        hooks_.hidePopups();
    if (pendingRow_ < 0)
        return;
    const int index = pendingRow_;
    // The pending row is consumed before acting, so a later press with no newly recorded row does
    // nothing.
    pendingRow_ = -1;
    // The list may have shrunk since the row was recorded.
    if (index >= rows_->size())
        return;
    try {
        const FormatEntry &row = rows_->at(index);
        // A file that still exists on disk is played straight away, with no busy check and no
        // extractor check.
        if (!row.downloadedFile.isEmpty() && QFileInfo::exists(row.downloadedFile)) {
            setIcon(index, FormatEntry::Play);
            const DownloadWindowHost host = hooks_.downloadHost();
            playFile(host.mainWindow, row.downloadedFile, hooks_.text, host.sites);
            return;
        }
        const DownloadJobValues &values = TFrmDownloading::jobValues();
        // Busy means the job window is open with a job running, or the queue hook reports an item
        // downloading.
        if ((values.windowOpen && values.running) || (QueueBusy && QueueBusy())) {
            showMessageBox(TFrmDownloading::instance(),
                           {hooks_.text(DownloadTexts::kBusyCaption), hooks_.text(DownloadTexts::kBusy),
                            MessageIcon::Information, MessageButtons::Ok, true});
            return;
        }
        if (hooks_.ensureExtractorOrExit)
            hooks_.ensureExtractorOrExit();
        // A row showing Play whose file has gone gets its icon back from its container name: "MKV
        // 1080p" gives FilmReel and "M4A 128k" gives MusicalNote.
        if (row.icon == FormatEntry::Play) {
            const QString lower = row.label.toLower();
            const bool video = lower.contains(QLatin1String("mp4")) || lower.contains(QLatin1String("mkv"))
                || lower.contains(QLatin1String("3gp"));
            setIcon(index, video ? FormatEntry::FilmReel : FormatEntry::MusicalNote);
        }
        // The row is read again after setIcon, so the job receives the updated icon.
        const FormatEntry current = rows_->at(index);
        // The shared settings are updated from the label first, so the DownloadStart built next
        // carries them.
        conversionSettings().takeFromLabel(current.label);
        // The fields follow DownloadStart's order: secondarySelector fills audioSource and
        // primarySelector fills videoSource.
        TFrmDownloading::startDownloadJob({current.fileName, hooks_.downloadFolder(), current, QStringLiteral("YT"),
                                           current.title, current.videoId, current.secondarySelector,
                                           current.primarySelector, conversionSettings()},
                                          hooks_.downloadHost());
    } catch (const std::exception &) {
        // A failed click leaves the list as it was.
    }
}

void VariantListActions::markDownloaded(const FormatEntry &row, const QString &path)
{
    // A missing hook, or a list now showing another video, leaves the rows untouched.
    if (!hooks_.currentVideoId || hooks_.currentVideoId() != row.videoId)
        return;
    for (int index = 0; index < rows_->size(); ++index) {
        FormatEntry &entry = (*rows_)[index];
        // Only the first row matching on video id, label and file name is marked.
        if (entry.videoId == row.videoId && entry.label == row.label && entry.fileName == row.fileName) {
            entry.downloadedFile = path;
            setIcon(index, FormatEntry::Play);
            return;
        }
    }
}

bool VariantListActions::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by the pointer kept at the start: the list may be half destroyed when its
    // viewport's last events arrive.
    if (watched == viewport_) {
        if (event->type() == QEvent::MouseButtonPress) {
            // The click acts on the row under the mouse; the list itself never selects it.
            const auto *press = static_cast<QMouseEvent *>(event);
            // Without an OnAddToQueue handler, a right click takes the same path below as any
            // other button.
            if (press->button() == Qt::RightButton && OnAddToQueue) {
                if (QTreeWidgetItem *item = list_->itemAt(press->position().toPoint()))
                    offerAddToQueue(list_->indexOfTopLevelItem(item), press->globalPosition().toPoint());
                // The press is consumed even over empty space, so the tree never changes its
                // selection or current item by itself.
                return true;
            }
            // Over empty space no row is recorded, so LstFormatosMouseDown acts only on a row
            // recorded earlier, if there is one.
            if (QTreeWidgetItem *item = list_->itemAt(press->position().toPoint()))
                LstFormatosSelectItem(list_->indexOfTopLevelItem(item));
            LstFormatosMouseDown();
            return true;
        }
        // Releases and double clicks are swallowed too, so the tree cannot select or activate a
        // row from them.
        if (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonRelease)
            return true;
        // Each row gets its tooltip from its own entry; away from any row, the tooltip is hidden.
        if (event->type() == QEvent::ToolTip) {
            const auto *help = static_cast<QHelpEvent *>(event);
            QTreeWidgetItem *item = list_->itemAt(help->pos());
            const int index = item ? list_->indexOfTopLevelItem(item) : -1;
            if (index >= 0 && index < rows_->size())
                QToolTip::showText(help->globalPos(), tooltip(rows_->at(index), hooks_.text), list_->viewport());
            else
                QToolTip::hideText();
            return true;
        }
    } else if (watched == list_ && event->type() == QEvent::FocusIn) {
        LstFormatosEnter();
    }
    return QObject::eventFilter(watched, event);
}
