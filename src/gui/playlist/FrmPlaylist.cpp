/*
 * Builds the playlist dialog and drives one PlaylistAnalysis. start resets the view, shows a
 * reading message and starts the analysis. The analysis's OnFinished either fills the list through
 * showPlaylist or passes the extractor's errors to the FailureDiagnoser. showPlaylist keeps a copy
 * in playlist_, so download can pair each row's check state with the entry at the same index and
 * build queue items from them. The dialog deletes itself on close, and its destructor stops the
 * analysis and cancels the diagnosis so that neither calls back into a freed window.
 */
#include "playlist/FrmPlaylist.h"

#include "app/VideoInfoText.h"
#include "formats/FormatCatalogue.h"
#include "queue/PlaylistItems.h"
#include "settings/LanguageKeys.h"
#include "settings/TextTemplate.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

FrmPlaylist::FrmPlaylist(const SiteAddresses &sites, TextLookup text, QWidget *parent)
    : QDialog(parent), analysis_(sites), text_(std::move(text)), title_(new QLabel(this)), count_(new QLabel(this)),
      entries_(new QListWidget(this)), variants_(new QComboBox(this)), checkAll_(new QPushButton(this)),
      checkNone_(new QPushButton(this)), download_(new QPushButton(this))
{
    setObjectName(QStringLiteral("FrmPlaylist"));
    // The caller never deletes the dialog; the close that ends download also frees it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(520, 420);
    setWindowTitle(text_(Key::FrmPlaylist_Caption));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    // Plain text, because the title comes from the server.
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    checkAll_->setText(text_(Key::FrmPlaylist_CheckAll));
    checkNone_->setText(text_(Key::FrmPlaylist_CheckNone));
    download_->setText(text_(Key::FrmPlaylist_Download));
    // Each item shows the trimmed label but keeps the catalogue's label unchanged as its data;
    // download passes that data on, and the default below is looked up by the exact untrimmed
    // text.
    for (const QString &label : catalogueLabels())
        variants_->addItem(label.trimmed(), label);
    variants_->setCurrentIndex(variants_->findData(QStringLiteral(" MP4 720p HD")));
    auto *variantLabel = new QLabel(text_(Key::FrmPlaylist_Variant), this);

    auto *checks = new QHBoxLayout;
    checks->addWidget(count_, 1);
    checks->addWidget(checkAll_);
    checks->addWidget(checkNone_);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(variantLabel);
    bottom->addWidget(variants_, 1);
    bottom->addWidget(download_);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addLayout(checks);
    layout->addWidget(entries_, 1);
    layout->addLayout(bottom);

    connect(checkAll_, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(checkNone_, &QPushButton::clicked, this, [this] { setAllChecked(false); });
    connect(download_, &QPushButton::clicked, this, [this] { download(); });
    // Both outcomes arrive through this callback; on success the read list replaces whatever is
    // currently shown.
    analysis_.OnFinished = [this](PlaylistAnalysis *, const PlaylistOutcome &outcome) {
        if (outcome.success)
            return showPlaylist(outcome.playlist);
        failed(outcome);
    };
    // Starts from an empty list, so the count shows zero and the buttons stay disabled until a
    // list arrives.
    showPlaylist({});
}

FrmPlaylist::~FrmPlaylist()
{
    // Both are stopped first because their callbacks capture this and must not run after
    // destruction.
    analysis_.Stop();
    diagnoser_.cancel();
}

void FrmPlaylist::start(const QString &extractorPath, const QString &playlistId)
{
    // The diagnoser needs the extractor path in case the read fails.
    diagnoser_.extractorPath = extractorPath;
    showPlaylist({});
    title_->setText(text_(Key::FrmPlaylist_Reading));
    analysis_.Start(extractorPath, playlistId);
}

void FrmPlaylist::showPlaylist(const Playlist &playlist)
{
    playlist_ = playlist;
    // Falls back to the id when the title is empty; start then overwrites the blank title of its
    // empty list with the reading message.
    title_->setText(playlist.title.isEmpty() ? playlist.id : playlist.title);
    count_->setText(formatTemplate(text_(Key::FrmPlaylist_Count), {QString::number(playlist.entries.size())}));
    entries_->clear();
    for (const PlaylistEntry &entry : playlist.entries) {
        // A negative duration stands for an unknown length.
        const QString length = entry.duration < 0 ? text_(Key::FrmPlaylist_UnknownLength) : durationText(entry.duration);
        auto *row = new QListWidgetItem((entry.title.isEmpty() ? entry.videoId : entry.title) + QStringLiteral("  (")
                                        + length + u')', entries_);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        row->setCheckState(Qt::Checked);
    }
    // With no entries there is nothing to check or download, so all three buttons are disabled.
    const bool any = !playlist.entries.isEmpty();
    checkAll_->setEnabled(any);
    checkNone_->setEnabled(any);
    download_->setEnabled(any);
}

void FrmPlaylist::failed(const PlaylistOutcome &outcome)
{
    title_->setText(text_(Key::FrmPlaylist_Failed));
    // The diagnosis can arrive later. Until then the title shows only the bare failure; this
    // callback then replaces it with the failure, cause and fix, each on its own line, and skips
    // any that are empty.
    diagnoser_.OnDiagnosed = [this](const Diagnosis &diagnosis, const FixContext &context) {
        const FailureExplanation explanation = explainFailure(diagnosis, context, text_);
        QStringList lines{text_(Key::FrmPlaylist_Failed)};
        for (const QString &line : {explanation.cause, explanation.fix}) {
            if (!line.isEmpty())
                lines << line;
        }
        title_->setText(lines.join(u'\n'));
    };
    diagnoser_.diagnoseExtractorRun(outcome.extractorErrors, outcome.link, QString());
}

void FrmPlaylist::setAllChecked(bool checked)
{
    for (int i = 0; i < entries_->count(); ++i)
        entries_->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void FrmPlaylist::download()
{
    // checked lines up with playlist_.entries by index, because showPlaylist made one row per
    // entry in the same order.
    QList<bool> checked;
    for (int i = 0; i < entries_->count(); ++i)
        checked.append(entries_->item(i)->checkState() == Qt::Checked);
    // Without a folder callback the folder is empty and nothing is queued.
    const QString folder = DownloadFolder ? DownloadFolder() : QString();
    const QList<QueueItem> items = playlistQueueItems(playlist_, checked, variants_->currentData().toString(), folder);
    // The window stays open when no items came back or no folder is known.
    if (items.isEmpty() || folder.isEmpty())
        return;
    if (OnDownload)
        OnDownload(items);
    // Closing also deletes the dialog, because WA_DeleteOnClose is set.
    close();
}
