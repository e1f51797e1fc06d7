#include "app/MessageStrip.h"

#include "app/FrmVelloraUi.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

MessageStrip::MessageStrip(const FrmVelloraUi &ui, QObject *parent) : QObject(parent), ui_(ui)
{
    connect(ui_.slideInTimer, &QTimer::timeout, this, &MessageStrip::slideIn);
    connect(ui_.displayTimer, &QTimer::timeout, this, [this] {
        if (ui_.EdtEnlace->isEnabled())
            hide();
    });
    connect(ui_.slideOutTimer, &QTimer::timeout, this, &MessageStrip::slideOut);
    connect(ui_.BtnOcultar2, &QToolButton::clicked, this, &MessageStrip::close);
}

void MessageStrip::show(const QString &text, int kind)
{
    ui_.ImgMsg1->hide();
    ui_.ImgMsg2->hide();
    ui_.ImgMsg2->move(ui_.ImgMsg1->pos());
    ui_.LblMensaje->setText(text);
    ui_.BtnOcultar2->show();
    ui_.slideInTimer->stop();
    ui_.displayTimer->stop();
    ui_.slideOutTimer->stop();
    (kind == Information ? ui_.ImgMsg1 : ui_.ImgMsg2)->show();
    ui_.PnlMsgs->show();
    ui_.PnlMsgs->raise();
    if (ui_.PnlMsgs->y() == shownTop())
        ui_.displayTimer->start();
    else
        ui_.slideInTimer->start();
}

void MessageStrip::hide()
{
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
    if (ui_.EdtEnlace->isEnabled()) {
        ui_.displayTimer->start();
        ui_.PnlMsgs->move(ui_.PnlMsgs->x(), shownTop());
    }
}

void MessageStrip::slideOut()
{
    if (ui_.PnlMsgs->y() != ui_.client->height()) {
        ui_.PnlMsgs->move(ui_.PnlMsgs->x(), ui_.PnlMsgs->y() + 1);
        return;
    }
    ui_.PnlMsgs->hide();
    ui_.slideOutTimer->stop();
}
