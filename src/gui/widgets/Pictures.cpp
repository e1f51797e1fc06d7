/*
 * Draws the application's small pictures at run time with QPainter, each onto a pixmap of fixed
 * pixel size that starts transparent. Several pictures share drawPlayMark, which places the same
 * play triangle in proportion to any box it is given. The application icon is the exception: a
 * custom QIconEngine answers the size list at once but loads the icon's PNG files from the Qt
 * resources only when something first asks for a pixmap, a size or a paint. The busy wheel is
 * drawn one frame at a time, and the frame number picks which of its kBusyFrameCount dots is
 * brightest.
 */
#include "widgets/Pictures.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// A new QPixmap's contents are undefined, so the fill is needed; without it, antialiased edges
// would blend with whatever the memory held.
QPixmap transparentPixmap(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// All points are fractions of the box: the left edge sits at 38 % of its width, from 28 % to 72 %
// of its height, and the tip is at 74 % of its width and half its height. For the 40 x 32 box at
// (4, 8) the corners are (19.2, 16.96), (19.2, 31.04) and (33.6, 24).
void drawPlayMark(QPainter &painter, const QRectF &box, const QColor &color)
{
    QPainterPath triangle;
    triangle.moveTo(box.left() + box.width() * 0.38, box.top() + box.height() * 0.28);
    triangle.lineTo(box.left() + box.width() * 0.38, box.top() + box.height() * 0.72);
    triangle.lineTo(box.left() + box.width() * 0.74, box.top() + box.height() * 0.5);
    triangle.closeSubpath();
    painter.fillPath(triangle, color);
}

// The build renders these from the icon the desktop installs, so window, tray and launcher match.
constexpr int kApplicationIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// Decodes the application icon's images on their first use instead of when the icon is made:
// a plain QIcon reads every file at once, and at start nothing may look at them at all.
class ApplicationIconEngine : public QIconEngine {
public:
    // The copy takes images_ as it stands; if it is still null, the copy does its own load on
    // first use.
    QIconEngine *clone() const override { return new ApplicationIconEngine(*this); }
    QString key() const override { return QStringLiteral("VelloraApplicationIcon"); }

    // Answers from the size table alone, whatever the mode or state, so listing the eight sizes
    // never triggers the load.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int size : kApplicationIconSizes)
            sizes.append(QSize(size, size));
        return sizes;
    }
    // Every query except availableSizes goes through images(), and the first one of them performs
    // the load.
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return images().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return images().pixmap(size, mode, state);
    }
    // Hands the scale to QIcon's pixmap overload that takes a device pixel ratio, so high-density
    // screens get the larger file.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return images().pixmap(size, scale, mode, state);
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        images().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

private:
    // The null check makes the load happen once, on the first call. %1 is filled with the size in
    // both places, so 48 names the 48x48 folder and registers that file as 48 x 48.
    const QIcon &images()
    {
        if (images_.isNull()) {
            for (int size : kApplicationIconSizes)
                images_.addFile(QStringLiteral(":/icons/%1x%1/apps/com.quenfield.Vellora.png").arg(size),
                                QSize(size, size));
        }
        return images_;
    }

    // Stays null until images() fills it; this is why images() cannot be const.
    QIcon images_;
};

} // namespace

namespace Pictures {

// QIcon takes ownership of the engine and deletes it along with the icon.
QIcon applicationIcon()
{
    return QIcon(new ApplicationIconEngine);
}

// The 15-pixel disc runs from 0.5 to 15.5, so it fills the 16-pixel square with a half-pixel
// margin; the white dot and bar form the letter.
QPixmap information16()
{
    QPixmap pixmap = transparentPixmap(16, 16);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1E, 0x6F, 0xD9));
    painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(7, 3, 2.2, 2.2));
    painter.drawRect(QRectF(7, 6.5, 2.2, 6.5));
    return pixmap;
}

// The triangle is filled first and then outlined with a 0.8 pen. The pen goes back to NoPen before
// the two bars so they get no outline.
QPixmap warning16()
{
    QPixmap pixmap = transparentPixmap(16, 16);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(8, 1);
    triangle.lineTo(15.5, 14.5);
    triangle.lineTo(0.5, 14.5);
    triangle.closeSubpath();
    painter.fillPath(triangle, QColor(0xF5, 0xC2, 0x11));
    painter.setPen(QPen(QColor(0x8A, 0x6A, 0x00), 0.8));
    painter.drawPath(triangle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRect(QRectF(7.1, 5, 1.8, 5.5));
    painter.drawRect(QRectF(7.1, 11.5, 1.8, 1.8));
    return pixmap;
}

// The play mark's box is 4 pixels narrower than the red rectangle but has the same centre, x = 24.
QPixmap demoLink48()
{
    QPixmap pixmap = transparentPixmap(48, 48);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xD9, 0x25, 0x2A));
    painter.drawRoundedRect(QRectF(2, 8, 44, 32), 9, 9);
    drawPlayMark(painter, QRectF(4, 8, 40, 32), Qt::white);
    return pixmap;
}

// Dot i sits at angle 2πi/12, counted clockwise from the top, because x uses sin and y uses −cos.
// Adding kBusyFrameCount before % keeps age non-negative when frame < i. Alpha is 1 − age/14, so
// the dot at the frame is opaque and the oldest (age 11) keeps about 0.21. For example, frame 0
// and dot 3 give age 9 and alpha 5/14 ≈ 0.36. At size 32 the dots lie on radius 14.08 and have
// radius 1.44.
QPixmap busyFrame(int frame, int size)
{
    QPixmap pixmap = transparentPixmap(size, size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(size / 2.0, size / 2.0);
    const qreal radius = size * 0.44;
    const qreal dot = size * 0.045;
    for (int i = 0; i < kBusyFrameCount; ++i) {
        const int age = (frame - i + kBusyFrameCount) % kBusyFrameCount;
        QColor color(0xD9, 0x25, 0x2A);
        color.setAlphaF(1.0 - age / qreal(kBusyFrameCount + 2));
        const qreal angle = 2 * M_PI * i / kBusyFrameCount;
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(radius * qSin(angle), -radius * qCos(angle)), dot, dot);
    }
    return pixmap;
}

// The background is an opaque dark grey rather than transparent. The mark is a 1.4:1 rectangle
// whose height is 35 % of the shorter side, centred in the picture. At 320 x 180 that gives side
// 63 and a mark of 88.2 x 63 at (115.9, 58.5). The play triangle is drawn in the background
// colour, so it looks cut out of the mark.
QPixmap defaultThumbnail(int width, int height)
{
    QPixmap pixmap(width, height);
    pixmap.fill(QColor(0x20, 0x20, 0x20));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width, height) * 0.35;
    const QRectF mark((width - side * 1.4) / 2, (height - side) / 2, side * 1.4, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x55, 0x55, 0x55));
    painter.drawRoundedRect(mark, side * 0.2, side * 0.2);
    drawPlayMark(painter, mark, QColor(0x20, 0x20, 0x20));
    return pixmap;
}

// A clock face: two hands from the centre (8, 8), one up to (8, 4) and one down-right to (11, 10).
// The icon is built from this single 16-pixel pixmap.
QIcon historyButton()
{
    QPixmap pixmap = transparentPixmap(16, 16);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.4));
    painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    painter.drawLine(QPointF(8, 4), QPointF(8, 8));
    painter.drawLine(QPointF(8, 8), QPointF(11, 10));
    return QIcon(pixmap);
}

// A lens circle with its handle running from (9.5, 9.5) to the corner (14, 14).
QIcon searchButton()
{
    QPixmap pixmap = transparentPixmap(16, 16);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.8));
    painter.drawEllipse(QRectF(2, 2, 8.5, 8.5));
    painter.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    return QIcon(pixmap);
}

// The rounded rectangle and the play mark use the same box, so the triangle stays in proportion to
// the 15 x 11 shape.
QPixmap infoButton16()
{
    QPixmap pixmap = transparentPixmap(16, 16);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xD9, 0x25, 0x2A));
    painter.drawRoundedRect(QRectF(0.5, 2.5, 15, 11), 3, 3);
    drawPlayMark(painter, QRectF(0.5, 2.5, 15, 11), Qt::white);
    return pixmap;
}

// The body covers rows 4 to 18 of the 22-pixel height and leaves transparent margins above and
// below. It has three holes on each side at y = 6, 10 and 14, and a light frame in the middle.
QPixmap filmReel()
{
    QPixmap pixmap = transparentPixmap(16, 22);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x44, 0x4C, 0x58));
    painter.drawRoundedRect(QRectF(1, 4, 14, 14), 2, 2);
    painter.setBrush(Qt::white);
    for (int y : {6, 10, 14}) {
        painter.drawRect(QRectF(2.5, y, 2, 2));
        painter.drawRect(QRectF(11.5, y, 2, 2));
    }
    painter.setBrush(QColor(0x8F, 0xB8, 0xE8));
    painter.drawRect(QRectF(5.5, 6, 5, 10));
    return pixmap;
}

// The disc spans y = 3.5 to 18.5, which centres it at y = 11 in the 22-pixel height.
QPixmap playTriangle()
{
    QPixmap pixmap = transparentPixmap(16, 22);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2E, 0x9E, 0x44));
    painter.drawEllipse(QRectF(0.5, 3.5, 15, 15));
    drawPlayMark(painter, QRectF(0.5, 3.5, 15, 15), Qt::white);
    return pixmap;
}

// Stems and beam are drawn with a 1.6 pen, then the two note heads are filled with no pen.
QPixmap musicalNote()
{
    QPixmap pixmap = transparentPixmap(16, 22);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x6A, 0x3D, 0xA8), 1.6));
    painter.drawLine(QPointF(6.5, 15), QPointF(6.5, 4));
    painter.drawLine(QPointF(6.5, 4), QPointF(13, 6));
    painter.drawLine(QPointF(13, 6), QPointF(13, 13.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x6A, 0x3D, 0xA8));
    painter.drawEllipse(QRectF(2.5, 13, 5, 4));
    painter.drawEllipse(QRectF(9, 11.5, 5, 4));
    return pixmap;
}

} // namespace Pictures
