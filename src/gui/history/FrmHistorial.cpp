/*
 * Shows a clean-up dialog for the history: each entry is a checkable row, all checked at the
 * start, and a context menu checks or unchecks them all. Each row keeps its video id under
 * Qt::UserRole and its whole title under kTitleRole, while the shown text is cut short. The Clean
 * button is enabled only while a row is checked. After a confirmation, it passes every row with
 * its check state and the current video id to cleanHistory and accepts the dialog.
 */
#include "history/FrmHistorial.h"

#include "history/HistoryList.h"
#include "platform/MessageBoxes.h"
#include "settings/LanguageKeys.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace {

// A row shows at most this much of a title; the whole trimmed title stays with the row.
constexpr qsizetype kShownTitleLength = 300;

// This holds the whole title, while Qt::UserRole holds the video id.
constexpr int kTitleRole = Qt::UserRole + 1;

} // namespace

TFrmHistorial::TFrmHistorial(const AppFolders &folders, const QString &currentVideoId, const TextLookup &text,
                             QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      folders_(folders),
      currentVideoId_(currentVideoId),
      text_(text)
{
    setObjectName(QStringLiteral("FrmHistorial"));
    setFixedSize(kClientWidth, kClientHeight);
    // Application modality blocks every other window until the dialog closes.
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(text_(Key::FrmHistorial_Caption));

    Label1 = new QLabel(text_(Key::FrmHistorial_Label1_Caption), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setGeometry(10, 8, kClientWidth - 20, 32);

    LstHistorial = new QListWidget(this);
    LstHistorial->setObjectName(QStringLiteral("LstHistorial"));
    // The list leaves 44 pixels above it for the label and 44 below it for the buttons.
    LstHistorial->setGeometry(10, 44, kClientWidth - 20, kClientHeight - 44 - 44);
    LstHistorial->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LstHistorial->setTextElideMode(Qt::ElideRight);
    // The custom policy makes the list emit customContextMenuRequested instead of showing a menu
    // of its own.
    LstHistorial->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MnuChequearTodos = PopupMenu1->addAction(QStringLiteral("Check All"));
    MnuChequearTodos->setObjectName(QStringLiteral("MnuChequearTodos"));
    MnuChequearNada = PopupMenu1->addAction(QStringLiteral("Uncheck All"));
    MnuChequearNada->setObjectName(QStringLiteral("MnuChequearNada"));

    BtnLimpiar = new QPushButton(text_(Key::BtnLimpiar_Caption), this);
    BtnLimpiar->setObjectName(QStringLiteral("BtnLimpiar"));
    // Two 90-pixel buttons sit at the right, 8 pixels apart, with a 10-pixel margin.
    BtnLimpiar->setGeometry(kClientWidth - 10 - 2 * 90 - 8, kClientHeight - 34, 90, 25);
    BtnCancelar = new QPushButton(text_(Key::BtnCancelar_Caption), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setGeometry(kClientWidth - 10 - 90, kClientHeight - 34, 90, 25);
    // With auto-default off, Enter presses neither button even when one has the focus.
    BtnLimpiar->setAutoDefault(false);
    BtnCancelar->setAutoDefault(false);

    connect(LstHistorial, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(LstHistorial->viewport()->mapToGlobal(at)); });
    // Each check change re-evaluates whether Clean may be pressed.
    connect(LstHistorial, &QListWidget::itemChanged, this, [this] { updateCleanButton(); });
    connect(MnuChequearTodos, &QAction::triggered, this, [this] { setAllChecked(true); });
    connect(MnuChequearNada, &QAction::triggered, this, [this] { setAllChecked(false); });
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnLimpiar, &QPushButton::clicked, this, &TFrmHistorial::BtnLimpiarClick);

    // The dialog is centred on the parent; without a parent, Qt places it.
    if (parent)
        move(parent->geometry().center() - rect().center());
    // The list is filled last because updateCleanButton uses BtnLimpiar.
    LlenarLstHistorialTodos();
}

void TFrmHistorial::LlenarLstHistorialTodos()
{
    // Blocking signals keeps itemChanged from running updateCleanButton once per added row; it
    // runs once at the end instead.
    const QSignalBlocker quiet(LstHistorial);
    LstHistorial->setUpdatesEnabled(false);
    LstHistorial->clear();
    // The rows come from cleanRowsFor applied to the stored history.
    for (const CleanRow &row : cleanRowsFor(HistoryStore(folders_).read())) {
        // The shown text is limited to 300 characters by displaySafeText.
        auto *item = new QListWidgetItem(displaySafeText(row.title, kShownTitleLength), LstHistorial);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setData(Qt::UserRole, row.videoId);
        item->setData(kTitleRole, row.title);
    }
    LstHistorial->setUpdatesEnabled(true);
    updateCleanButton();
}

QList<CleanRow> TFrmHistorial::rows() const
{
    QList<CleanRow> rows;
    for (int i = 0; i < LstHistorial->count(); ++i) {
        const QListWidgetItem *item = LstHistorial->item(i);
        // Each row is rebuilt from the item data in the order video id, title, checked.
        rows.append({item->data(Qt::UserRole).toString(), item->data(kTitleRole).toString(),
                     item->checkState() == Qt::Checked});
    }
    return rows;
}

void TFrmHistorial::setAllChecked(bool checked)
{
    {
        // Signals are blocked so itemChanged does not fire for each row; the button is set
        // directly below.
        const QSignalBlocker quiet(LstHistorial);
        for (int i = 0; i < LstHistorial->count(); ++i)
            LstHistorial->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    LstHistorial->viewport()->update();
    // Every row now has the same state, so the button simply follows it.
    BtnLimpiar->setEnabled(checked);
}

void TFrmHistorial::updateCleanButton()
{
    bool anyChecked = false;
    // The scan stops at the first checked row.
    for (int i = 0; i < LstHistorial->count() && !anyChecked; ++i)
        anyChecked = LstHistorial->item(i)->checkState() == Qt::Checked;
    BtnLimpiar->setEnabled(anyChecked);
}

void TFrmHistorial::BtnLimpiarClick()
{
    MessageBoxRequest question;
    question.caption = text_(Key::MessageBox_Confirmation_Caption);
    question.text = text_(Key::MessageBox_LimpiarHistorial_Text);
    question.icon = MessageIcon::Question;
    question.buttons = MessageButtons::YesNo;
    // The answer arrives through the callback; anything but Yes leaves the history untouched.
    askMessageBox(this, question, [this](MessageAnswer answer) {
        if (answer != MessageAnswer::Yes)
            return;
        // The rows are read when the answer arrives, not when the button was clicked.
        cleanHistory(folders_, rows(), currentVideoId_);
        accept();
    });
}
