/*
 * Shows a message strip that slides up over the bottom of the client area, stays a while, then
 * slides back down. Three timers share the work: slideInTimer moves it up a pixel per tick,
 * displayTimer ends its stay, and slideOutTimer moves it down until it is parked at the client's
 * bottom edge and hidden. showWithCause grows the strip for long texts, or cuts them to a headline
 * with a Details link. It doubles the stay and remembers the normal interval, which the next show
 * restores.
 */
#include "app/MessageStrip.h"

#include "app/FrmVelloraUi.h"
#include "platform/MessageBoxes.h"
#include "settings/ProductInfo.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

MessageStrip::MessageStrip(const FrmVelloraUi &ui, QObject *parent) : QObject(parent), ui_(ui)
{
    connect(ui_.slideInTimer, &QTimer::timeout, this, &MessageStrip::slideIn);
    // While the link box is disabled, the strip stays up when its time ends.
    connect(ui_.displayTimer, &QTimer::timeout, this, [this] {
        if (ui_.EdtEnlace->isEnabled())
            hide();
    });
    connect(ui_.slideOutTimer, &QTimer::timeout, this, &MessageStrip::slideOut);
    connect(ui_.BtnOcultar2, &QToolButton::clicked, this, &MessageStrip::close);
    connect(ui_.LblDetalles, &QLabel::linkActivated, this, &MessageStrip::showDetails);
}

void MessageStrip::showDetails()
{
    if (details_.isEmpty())
        return;
    // The answer is ignored; the box only informs.
    askMessageBox(ui_.PnlMsgs->window(), {ProductInfo::kCaption, details_, MessageIcon::Warning}, [](MessageAnswer) {});
}

// A new height keeps the strip's lower edge where the client area ends once it stands in place:
// one that stood in place (or above it) stands in place again, one sliding goes on sliding.
void MessageStrip::setHeight(int height)
{
    if (ui_.PnlMsgs->height() == height)
        return;
    // Read before the resize, because shownTop depends on the height. For example, with a client
    // height of 251, a 30 px strip at y 221 resized to 60 moves to y 191.
    const bool inPlace = ui_.PnlMsgs->y() <= shownTop();
    ui_.PnlMsgs->resize(ui_.PnlMsgs->width(), height);
    if (!ui_.PnlMsgs->isVisible())
        ui_.PnlMsgs->move(ui_.PnlMsgs->x(), ui_.client->height());
    else if (inPlace || ui_.PnlMsgs->y() < shownTop())
        ui_.PnlMsgs->move(ui_.PnlMsgs->x(), shownTop());
}

void MessageStrip::showWithCause(const QString &headline, int kind, const QString &cause, const QString &fix)
{
    // Resets the icons, height, timers and details first.
    show(headline, kind);
    QString whole = headline + u'\n' + cause;
    if (!fix.isEmpty())
        whole += u'\n' + fix;
    QLabel *label = ui_.LblMensaje;
    label->setWordWrap(true);
    label->setText(whole);
    const int lineHeight = label->fontMetrics().lineSpacing();
    const int wholeHeight = label->heightForWidth(label->width());
    // Up to kMostLines lines plus half a line fits. For example, 16 px lines and kMostLines of 3
    // allow 56 px.
    if (wholeHeight <= kMostLines * lineHeight + lineHeight / 2) {
        // At least one line high, even for a short text.
        label->resize(label->width(), qMax(kOneLineHeight, wholeHeight));
    } else {
        // Too long for the strip: the headline, and a link to the whole text.
        label->setWordWrap(false);
        label->setText(headline);
        details_ = whole;
        const int linkLeft = label->x() + label->fontMetrics().horizontalAdvance(headline) + 8;
        // The link sits 8 px after the headline, but never closer than 4 px to the hide button.
        ui_.LblDetalles->move(qMin(linkLeft, ui_.BtnOcultar2->x() - ui_.LblDetalles->width() - 4), label->y());
        ui_.LblDetalles->show();
    }
    // The strip grows by the label's height beyond one line.
    setHeight(label->height() + kOneLineStripHeight - kOneLineHeight);
    plainDisplayMs_ = ui_.displayTimer->interval();
    // Doubles the stay; the normal interval is kept for the next show to restore.
    ui_.displayTimer->setInterval(2 * plainDisplayMs_);
}

void MessageStrip::show(const QString &text, int kind)
{
    // Undoes a doubled stay left by an earlier showWithCause.
    if (plainDisplayMs_ > 0) {
        ui_.displayTimer->setInterval(plainDisplayMs_);
        plainDisplayMs_ = 0;
    }
    details_.clear();
    ui_.LblDetalles->hide();
    ui_.LblMensaje->setWordWrap(false);
    ui_.LblMensaje->resize(ui_.LblMensaje->width(), kOneLineHeight);
    setHeight(kOneLineStripHeight);
    ui_.ImgMsg1->hide();
    ui_.ImgMsg2->hide();
    // Both icons sit at the same place, and only the one for this kind is shown.
    ui_.ImgMsg2->move(ui_.ImgMsg1->pos());
    ui_.LblMensaje->setText(text);
    ui_.BtnOcultar2->show();
    ui_.slideInTimer->stop();
    ui_.displayTimer->stop();
    ui_.slideOutTimer->stop();
    (kind == Information ? ui_.ImgMsg1 : ui_.ImgMsg2)->show();
    ui_.PnlMsgs->show();
    ui_.PnlMsgs->raise();
    // A strip already in place just restarts its stay instead of sliding.
    if (ui_.PnlMsgs->y() == shownTop())
        ui_.displayTimer->start();
    else
        ui_.slideInTimer->start();
}

void MessageStrip::hide()
{
    // A hidden strip starts no slide-out.
    if (!ui_.PnlMsgs->isVisible())
        return;
    ui_.slideInTimer->stop();
    ui_.displayTimer->stop();
    ui_.slideOutTimer->start();
}

void MessageStrip::close()
{
    ui_.slideInTimer->stop();
    ui_.displayTimer->stop();
    ui_.slideOutTimer->stop();
    // Unlike hide, closes at once with no slide, parking the strip below the client area.
    ui_.PnlMsgs->hide();
    ui_.PnlMsgs->move(ui_.PnlMsgs->x(), ui_.client->height());
}

int MessageStrip::shownTop() const
{
    return ui_.client->height() - ui_.PnlMsgs->height();
}

void MessageStrip::slideIn()
{
    if (ui_.PnlMsgs->y() != shownTop()) {
        ui_.PnlMsgs->move(ui_.PnlMsgs->x(), ui_.PnlMsgs->y() - 1);
        return;
    }
    ui_.slideInTimer->stop();
    // With the link box disabled, the strip stays in place without a timer until it is shown again
    // or closed.
    if (ui_.EdtEnlace->isEnabled()) {
        ui_.displayTimer->start();
        ui_.PnlMsgs->move(ui_.PnlMsgs->x(), shownTop());
    }
}

void MessageStrip::slideOut()
{
    // One pixel down per tick until the strip reaches the client's bottom edge, then it hides.
    if (ui_.PnlMsgs->y() != ui_.client->height()) {
        ui_.PnlMsgs->move(ui_.PnlMsgs->x(), ui_.PnlMsgs->y() + 1);
        return;
    }
    ui_.PnlMsgs->hide();
    ui_.slideOutTimer->stop();
}
