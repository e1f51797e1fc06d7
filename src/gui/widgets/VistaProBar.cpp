/*
 * A progress bar widget that keeps every input to its drawing in one VistaProBarLook. Each setter
 * changes a field and asks for a repaint. image() renders the bar with renderVistaProBar and keeps
 * the result together with the look it came from, so an unchanged bar is only copied. A QTimer
 * advances FMarqueeP while marquee mode is on. Mouse events are forwarded to the optional
 * std::function callbacks.
 */
#include "widgets/VistaProBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

TVistaProBar::TVistaProBar(QWidget *parent) : QWidget(parent)
{
    // Qt skips clearing the background, so every paint must be covered by the image that
    // paintEvent draws at (0, 0).
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(150, 17);
    FTimer = new QTimer(this);
    // 25 ms is what MarqueeSpeed reports until setMarqueeSpeed changes it.
    FTimer->setInterval(25);
    connect(FTimer, &QTimer::timeout, this, &TVistaProBar::TimerTick);
}

// Repaints at once, synchronously, instead of queueing the paint as update() does. It does nothing
// while the widget is hidden. setColor and setAltMode use update() instead.
void TVistaProBar::repaintNow()
{
    if (isVisible())
        repaint();
}

void TVistaProBar::setMin(int value)
{
    if (value == look_.min)
        return;
    look_.min = value;
    repaintNow();
}

void TVistaProBar::setMax(int value)
{
    if (value == look_.max)
        return;
    look_.max = value;
    repaintNow();
}

// The equality test comes before clamping, so an out-of-range value is clamped again on every
// call. Max is applied before min, so if min > max the position ends at min: with min 10, max 5
// and value 7, the result is first 5 and then 10. setMin and setMax leave the current position as
// it is.
void TVistaProBar::setPosition(int value)
{
    if (value == look_.position)
        return;
    if (value > look_.max)
        value = look_.max;
    if (value < look_.min)
        value = look_.min;
    look_.position = value;
    repaintNow();
}

void TVistaProBar::setOrientation(TVPBOrientation value)
{
    look_.orientation = value;
    repaintNow();
}

void TVistaProBar::setColor(const QColor &value)
{
    look_.color = value;
    update();
}

void TVistaProBar::setAltMode(bool value)
{
    look_.altMode = value;
    update();
}

// The timer runs only while marquee mode is on; stopping it leaves FMarqueeP at its last value.
void TVistaProBar::setMarquee(bool value)
{
    look_.marquee = value;
    if (value)
        FTimer->start();
    else
        FTimer->stop();
    repaintNow();
}

void TVistaProBar::setMarqueeSize(int value)
{
    look_.marqueeSize = qBound(0, value, 255);
    repaintNow();
}

void TVistaProBar::setMarqueeFade(int value)
{
    look_.marqueeFade = qBound(0, value, 255);
    repaintNow();
}

int TVistaProBar::MarqueeSpeed() const
{
    return FTimer->interval();
}

// Clamps the interval to 0–255 ms; at 0, QTimer fires whenever the event loop is idle.
void TVistaProBar::setMarqueeSpeed(int milliseconds)
{
    FTimer->setInterval(qBound(0, milliseconds, 255));
}

void TVistaProBar::setPercentage(bool value)
{
    if (value == look_.percentage)
        return;
    look_.percentage = value;
    repaintNow();
}

void TVistaProBar::setShowPosText(bool value)
{
    if (value == look_.showPosText)
        return;
    look_.showPosText = value;
    repaintNow();
}

void TVistaProBar::setPosTextPrefix(const QString &value)
{
    if (value == look_.posTextPrefix)
        return;
    look_.posTextPrefix = value;
    repaintNow();
}

void TVistaProBar::setPosTextSuffix(const QString &value)
{
    if (value == look_.posTextSuffix)
        return;
    look_.posTextSuffix = value;
    repaintNow();
}

// The reset happens before the increment, and update() only queues the paint. By paint time the
// counter therefore runs from 1 to marqueeSize + 100. With size 20 that is a 120-tick cycle, or 3
// s at 25 ms.
void TVistaProBar::TimerTick()
{
    if (FMarqueeP >= look_.marqueeSize + 100)
        FMarqueeP = 0;
    update();
    ++FMarqueeP;
}

// The copy adds the animation step, font and palette colours to the look. A change in any of them
// fails the comparison and causes a new render; otherwise, if the size is also the same, the
// cached image is returned. drawn_ and drawnLook_ are mutable so this const method can cache.
QImage TVistaProBar::image() const
{
    VistaProBarLook look = look_;
    look.marqueeStep = FMarqueeP;
    look.font = font();
    look.textColor = palette().color(QPalette::WindowText);
    look.windowColor = palette().color(QPalette::Base);
    if (drawn_.isNull() || drawn_.size() != size() || !(look == drawnLook_)) {
        drawn_ = renderVistaProBar(look, width(), height());
        drawnLook_ = look;
    }
    return drawn_;
}

void TVistaProBar::Draw(QPainter &canvas, int x, int y) const
{
    canvas.drawImage(x, y, image());
}

void TVistaProBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Draw(painter, 0, 0);
}

// The font is part of the look compared in image(), so a font change only needs a queued repaint.
void TVistaProBar::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}

void TVistaProBar::mousePressEvent(QMouseEvent *event)
{
    if (OnMouseDown)
        OnMouseDown(this, event);
}

void TVistaProBar::mouseMoveEvent(QMouseEvent *event)
{
    if (OnMouseMove)
        OnMouseMove(this, event);
}

// OnMouseUp always fires. OnClick fires only when the release lands inside the widget, so dragging
// off before releasing gives no click.
void TVistaProBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (OnMouseUp)
        OnMouseUp(this, event);
    if (rect().contains(event->position().toPoint()) && OnClick)
        OnClick(this);
}

// Overriding this replaces QWidget's default, which would pass the second press on to
// mousePressEvent. As a result, OnMouseDown is not called for that press.
void TVistaProBar::mouseDoubleClickEvent(QMouseEvent *)
{
    if (OnDblClick)
        OnDblClick(this);
}
