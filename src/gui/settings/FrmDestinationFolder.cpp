/*
 * A fixed-size modal dialog that shows one folder in a clickable path bar and confirms it with OK.
 * A left click on the bar opens the folder picker, whose reply replaces the shown folder; a right
 * or middle click opens the folder on the desktop when it exists. shownFolder_ holds the full
 * display form, while the label shows it elided. OK checks that folder against the config and,
 * when it is accepted, hands the resulting folder to OnConfirmed before accepting the dialog.
 */
#include "settings/FrmDestinationFolder.h"

#include "platform/FolderPicker.h"
#include "platform/MessageBoxes.h"
#include "platform/PlainText.h"
#include "platform/Shell.h"
#include "settings/LanguageKeys.h"

#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

TFrmDestinationFolder::TFrmDestinationFolder(const LanguageTexts &texts, const QString &downloadFolder,
                                             ConfigFile config, QWidget *parent)
    : QDialog(parent), texts_(texts), config_(std::move(config))
{
    setObjectName(QStringLiteral("FrmDestinationFolder"));
    setWindowTitle(texts_.text(Key::FrmDestinationFolder_Caption));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    // The absolute positions below assume this client size.
    setFixedSize(kClientWidth, kClientHeight);
    setModal(true);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 8, 409, 34);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setText(texts_.text(Key::FrmDestinationFolder_Label1_Caption));

    PnlDestino = new QFrame(this);
    PnlDestino->setObjectName(QStringLiteral("PnlDestino"));
    PnlDestino->setGeometry(8, 50, 409, 23);
    PnlDestino->setFrameShape(QFrame::Box);
    // The ID selector limits the box style to the frame itself.
    PnlDestino->setStyleSheet(QStringLiteral("#PnlDestino { background: white; border: 1px solid #a0a0a0; }"));
    PnlDestino->setCursor(Qt::PointingHandCursor);
    LblDestino = new QLabel(PnlDestino);
    LblDestino->setObjectName(QStringLiteral("LblDestino"));
    // Plain text, because a folder name could contain tags.
    showAsPlainText(LblDestino);
    // The label is inset 6 pixels from each side of the 409-pixel bar.
    LblDestino->setGeometry(6, 1, 409 - 12, 21);
    LblDestino->setCursor(Qt::PointingHandCursor);

    BtnAceptar = new QPushButton(texts_.text(Key::BtnAceptar_Caption), this);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnAceptar->setGeometry(254, 92, 80, 26);
    BtnAceptar->setDefault(true);
    BtnCancelar = new QPushButton(texts_.text(Key::BtnCancelar_Caption), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setGeometry(337, 92, 80, 26);

    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmDestinationFolder::BtnAceptarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Presses on either the frame or its label are caught here.
    PnlDestino->installEventFilter(this);
    LblDestino->installEventFilter(this);

    showFolder(downloadFolder);
}

void TFrmDestinationFolder::showFolder(const QString &folder)
{
    shownFolder_ = folderForDisplay(folder);
    // Elided in the middle at the label's width, so both ends of the path stay visible; the
    // tooltip carries the full path.
    LblDestino->setText(LblDestino->fontMetrics().elidedText(shownFolder_, Qt::ElideMiddle, LblDestino->width()));
    LblDestino->setToolTip(plainToolTip(shownFolder_));
}

bool TFrmDestinationFolder::eventFilter(QObject *watched, QEvent *event)
{
    // Every press on the bar is consumed, whatever the button, so it goes no further.
    if ((watched == PnlDestino || watched == LblDestino) && event->type() == QEvent::MouseButtonPress) {
        pathBarPressed(static_cast<QMouseEvent *>(event)->button());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmDestinationFolder::pathBarPressed(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        // The picker replies later; the QPointer lets the reply see whether the dialog was closed
        // and deleted in the meantime.
        QPointer<TFrmDestinationFolder> alive(this);
        pickFolder(this, shownFolder_, [this, alive](const QString &picked) {
            // An empty reply means the user cancelled, so the shown folder stays as it was.
            if (alive && !picked.isEmpty())
                showFolder(picked);
        });
        return;
    }
    // Only an existing directory is opened.
    if ((button == Qt::RightButton || button == Qt::MiddleButton) && QFileInfo(shownFolder_).isDir())
        openLocalPath(shownFolder_);
}

void TFrmDestinationFolder::BtnAceptarClick()
{
    // Returns at once while OK is disabled, as it is while a download is being assembled.
    if (!BtnAceptar->isEnabled())
        return;
    // The confirmed folder can differ from the shown one; the rest of the program receives
    // confirmation.folder.
    const DownloadFolderConfirmation confirmation = confirmDownloadFolder(shownFolder_, config_, FolderAcceptsFiles);
    if (!confirmation.accepted) {
        MessageBoxRequest refusal;
        refusal.caption = texts_.text(Key::MessageBox_FolderNotWritable_Caption);
        refusal.text = texts_.format(Key::MessageBox_FolderNotWritable, {shownFolder_});
        refusal.icon = MessageIcon::Warning;
        // The dialog stays open after the refusal so the user can pick another folder.
        showMessageBox(this, refusal);
        return;
    }
    if (OnConfirmed)
        OnConfirmed(confirmation.folder);
    accept();
}
