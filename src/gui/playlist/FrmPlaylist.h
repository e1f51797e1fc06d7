#pragma once

#include "diagnosis/FailureDiagnoser.h"
#include "playlist/PlaylistAnalysis.h"
#include "queue/QueueItem.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The playlist window: reads a list through the extractor, then shows its title, the number of
// its videos and one check box per video with its title and length, all checked. One variant,
// any of the catalogue's, goes for the whole list; Download hands the checked videos to the
// queue, into the list's own subfolder of the download folder, and closes the window. A list
// that cannot be read says why, as a failed analysis does.
class FrmPlaylist : public QDialog {
    Q_OBJECT
public:
    using TextLookup = std::function<QString(const QString &key)>;

    FrmPlaylist(const SiteAddresses &sites, TextLookup text, QWidget *parent = nullptr);
    ~FrmPlaylist() override;

    std::function<QString()> DownloadFolder;
    std::function<void(const QList<QueueItem> &items)> OnDownload;

    void start(const QString &extractorPath, const QString &playlistId);
    // The sign-in reaches the list's reading too.
    void setDownloadOptions(const DownloadOptions &options) { analysis_.Options = options; }
    void setExtractorOptions(const ExtractorOptions &options) { analysis_.ExtractorCommandOptions = options; }
    // Shows a read list (also what start ends with).
    void showPlaylist(const Playlist &playlist);

    QLabel *titleLabel() const { return title_; }
    QLabel *countLabel() const { return count_; }
    QListWidget *entries() const { return entries_; }
    QComboBox *variants() const { return variants_; }
    QPushButton *checkAllButton() const { return checkAll_; }
    QPushButton *checkNoneButton() const { return checkNone_; }
    QPushButton *downloadButton() const { return download_; }

private:
    void setAllChecked(bool checked);
    void download();
    void failed(const PlaylistOutcome &outcome);

    PlaylistAnalysis analysis_;
    FailureDiagnoser diagnoser_;
    TextLookup text_;
    Playlist playlist_;
    QLabel *title_;
    QLabel *count_;
    QListWidget *entries_;
    QComboBox *variants_;
    QPushButton *checkAll_;
    QPushButton *checkNone_;
    QPushButton *download_;
};
