#pragma once

#include "download/ConversionSettings.h"
#include "download/FrmDownloading.h"
#include "formats/FormatCatalogue.h"

#include <QIcon>
#include <QObject>
#include <QPointer>

#include <functional>

class QLineEdit;
class QMenu;
class QTreeWidget;

// The variant list as a list of actions: a click on a row plays the file the row already
// produced or starts its download; no row ever stays selected; the list gives the keyboard focus
// straight back to the link box; each row's tooltip says what a click does.
class VariantListActions : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        TextLookup text;
        std::function<QIcon(FormatEntry::Icon)> icon;
        std::function<void()> hidePopups;             // history drop-down and message strip
        std::function<QString()> downloadFolder;
        std::function<QString()> currentVideoId;
        std::function<void()> ensureExtractorOrExit;  // ends the program when the extractor is gone
        std::function<DownloadWindowHost()> downloadHost;
    };

    VariantListActions(QTreeWidget *list, QLineEdit *linkBox, QList<FormatEntry> *rows, Hooks hooks,
                       QObject *parent = nullptr);

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    // The queue: a right click on a row offers "Add to queue" (at any time), and a click that
    // would start a download gets the busy message while a queue item downloads.
    std::function<void(const FormatEntry &row)> OnAddToQueue;
    std::function<bool()> QueueBusy;
    // The menu of the last right click, while it is open.
    QMenu *contextMenu() const;

    // The conversion settings the last audio click chose; they stay for the whole process.
    static ConversionSettings &conversionSettings();

    static bool isAudioLabel(const QString &label);
    static QString tooltip(const FormatEntry &row, const TextLookup &text);

    // A finished job's file goes to its row while the list still shows that video.
    void markDownloaded(const FormatEntry &row, const QString &path);

    // The four reactions of the list.
    void LstFormatosSelectItem(int row);
    void LstFormatosMouseDown();
    void LstFormatosEnter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void focusLinkBox();
    void offerAddToQueue(int row, const QPoint &globalPosition);
    void setIcon(int row, FormatEntry::Icon icon);

    QTreeWidget *list_;
    QWidget *viewport_;
    QLineEdit *linkBox_;
    QList<FormatEntry> *rows_;
    Hooks hooks_;
    int pendingRow_ = -1;
    QPointer<QMenu> contextMenu_;
};
