/*
 * Runs a TUpdateCheck each time this fixed-size modal dialog becomes active while no check is
 * running. It then shows the verdict. Close stays disabled during a check. Download appears only
 * for an available update that has a link, and it opens that link in the browser and accepts the
 * dialog. The destructor calls Abandon on the check rather than deleting it.
 */
#include "update/FrmActualizador.h"

#include "platform/PlainText.h"
#include "platform/Shell.h"
#include "settings/LanguageKeys.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>

TFrmActualizador::TFrmActualizador(const LanguageTexts &texts, const UpdateCheckSettings &settings,
                                   const QString &productName, const QString &productYear, QWidget *parent)
    : QDialog(parent), texts_(texts), productName_(productName), productYear_(productYear),
      check_(new TUpdateCheck(settings))
{
    setObjectName(QStringLiteral("FrmActualizador"));
    setWindowTitle(texts_.format(Key::FrmActualizador_Caption, {productName_}));
    // Shows a title bar without the window's own buttons, so Close is the visible exit, and it is
    // enabled only after a verdict.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(kClientWidth, kClientHeight);
    setModal(true);

    LblEstado = new QLabel(this);
    showAsPlainText(LblEstado); // it carries the descriptor's version text and year
    LblEstado->setObjectName(QStringLiteral("LblEstado"));
    LblEstado->setGeometry(12, 12, 361, 44);
    LblEstado->setWordWrap(true);
    LblEstado->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    BtnDescargar = new QPushButton(texts_.text(Key::FrmActualizador_BtnDescargar_Caption), this);
    BtnDescargar->setObjectName(QStringLiteral("BtnDescargar"));
    BtnDescargar->setGeometry(197, 68, 85, 26);
    BtnDescargar->hide();
    BtnCerrar = new QPushButton(texts_.text(Key::BtnCerrar_Caption), this);
    BtnCerrar->setObjectName(QStringLiteral("BtnCerrar"));
    BtnCerrar->setGeometry(288, 68, 85, 26);
    // Enabled again by checkFinished for every outcome.
    BtnCerrar->setEnabled(false);

    connect(BtnDescargar, &QPushButton::clicked, this, &TFrmActualizador::BtnDescargarClick);
    connect(BtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    // Each check's verdict arrives in checkFinished.
    check_->OnFinished = [this](const UpdateVerdict &verdict) { checkFinished(verdict); };
}

TFrmActualizador::~TFrmActualizador()
{
    // A check still fetching winds down on its own and takes its descriptor file with it.
    check_->Abandon();
}

bool TFrmActualizador::event(QEvent *event)
{
    // Base handling runs first. After that, every activation calls FormActivate, so returning to
    // the dialog after a verdict starts a fresh check.
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return handled;
}

void TFrmActualizador::FormActivate()
{
    // An activation during a running check does not restart it.
    if (check_->IsRunning())
        return;
    // Resets to the checking state before starting.
    LblEstado->setText(texts_.text(Key::FrmActualizador_LblEstado_Caption1));
    BtnDescargar->hide();
    BtnCerrar->setEnabled(false);
    check_->Start();
}

void TFrmActualizador::checkFinished(const UpdateVerdict &verdict)
{
    BtnCerrar->setEnabled(true);
    switch (verdict.outcome) {
    case UpdateOutcome::UpdateAvailable:
        LblEstado->setText(texts_.format(Key::FrmActualizador_LblEstado_Caption2,
                                         {productName_, verdict.year, verdict.versionText}));
        // An update without a link only shows its text, then falls through so Close becomes the
        // default.
        if (!verdict.downloadLink.isEmpty()) {
            downloadLink_ = verdict.downloadLink;
            BtnDescargar->setToolTip(plainToolTip(downloadLink_));
            BtnDescargar->show();
            BtnDescargar->setDefault(true);
            BtnDescargar->setFocus();
            // Returning here keeps Download as the default and focused button instead of Close.
            return;
        }
        break;
    case UpdateOutcome::UpToDate:
        LblEstado->setText(texts_.format(Key::FrmActualizador_LblEstado_Caption3, {productName_, productYear_}));
        break;
    case UpdateOutcome::Undecided:
        LblEstado->setText(texts_.text(Key::FrmActualizador_LblEstado_Caption4));
        break;
    }
    BtnCerrar->setDefault(true);
    BtnCerrar->setFocus();
}

void TFrmActualizador::BtnDescargarClick()
{
    openWebAddress(downloadLink_);
    // Closes with an accepted result once the page has been opened.
    accept();
}
