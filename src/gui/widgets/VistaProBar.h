#pragma once

#include "widgets/VistaProBarPainter.h"

#include <QWidget>

#include <functional>

class QTimer;

// The glossy progress bar with its sliding marquee block for progress not yet known.
class TVistaProBar : public QWidget {
    Q_OBJECT
public:
    explicit TVistaProBar(QWidget *parent = nullptr);

    int Min() const { return look_.min; }
    void setMin(int value);
    int Max() const { return look_.max; }
    void setMax(int value);
    int Position() const { return look_.position; }
    void setPosition(int value);
    void AddPosition(int delta) { setPosition(look_.position + delta); }
    TVPBOrientation Orientation() const { return look_.orientation; }
    void setOrientation(TVPBOrientation value);
    QColor Color() const { return look_.color; }
    void setColor(const QColor &value);
    bool AltMode() const { return look_.altMode; }
    void setAltMode(bool value);
    bool Marquee() const { return look_.marquee; }
    void setMarquee(bool value);
    int MarqueeSize() const { return look_.marqueeSize; }
    void setMarqueeSize(int value);
    int MarqueeFade() const { return look_.marqueeFade; }
    void setMarqueeFade(int value);
    int MarqueeSpeed() const;
    void setMarqueeSpeed(int milliseconds);
    bool Percentage() const { return look_.percentage; }
    void setPercentage(bool value);
    bool ShowPosText() const { return look_.showPosText; }
    void setShowPosText(bool value);
    QString PosTextPrefix() const { return look_.posTextPrefix; }
    void setPosTextPrefix(const QString &value);
    QString PosTextSuffix() const { return look_.posTextSuffix; }
    void setPosTextSuffix(const QString &value);

    int FMarqueeP = 0;
    QTimer *FTimer = nullptr;

    std::function<void(TVistaProBar *)> OnClick;
    std::function<void(TVistaProBar *)> OnDblClick;
    std::function<void(TVistaProBar *, QMouseEvent *)> OnMouseDown;
    std::function<void(TVistaProBar *, QMouseEvent *)> OnMouseMove;
    std::function<void(TVistaProBar *, QMouseEvent *)> OnMouseUp;

    // Paints the whole bar onto a target with its top-left corner at (x, y).
    void Draw(QPainter &canvas, int x, int y) const;
    QImage image() const;

    QSize sizeHint() const override { return {150, 17}; }

    // One tick of the animation timer: the block moves on by 1 % of the bar's length.
    void TimerTick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void repaintNow();

    VistaProBarLook look_;
    // The last picture and what it was drawn from: a repaint of an unchanged bar (a progress line
    // that moved no whole percent) only copies it.
    mutable QImage drawn_;
    mutable VistaProBarLook drawnLook_;
};
