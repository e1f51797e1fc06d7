/*
 * Renders a glossy progress bar into a 32-bit image pixel by pixel. Colour mixing uses integers
 * with floor division, so the same look always gives the same pixels. renderVistaProBar draws the
 * frame, then the grey track unless altMode is set, then either a coloured glossy fill sized by
 * the position or a marquee block that re-tints the pixels already there, and last the centred
 * position text with QPainter. glossyFill builds one gradient across the bar's thickness and
 * mirrors edge shading inward from both ends along its length.
 */
#include "widgets/VistaProBarPainter.h"

#include <QPainter>

#include <cmath>

namespace {

// Rounds toward negative infinity, unlike C++'s truncating division: floorDiv(-7, 2) gives -4, not
// -3. The denominator must not be zero.
int floorDiv(int numerator, int denominator)
{
    int quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0)))
        --quotient;
    return quotient;
}

} // namespace

namespace VistaProBarMath {

int nearest(double x)
{
    // Under the default rounding mode, std::nearbyint rounds ties to even: nearest(2.5) is 2 and
    // nearest(3.5) is 4.
    return int(std::nearbyint(x));
}

namespace {

int blendChannel(int a, int b, int k)
{
    // Gives b at k = 0 and nears a as k nears 256. Floor division makes lightening and darkening
    // round the same way. Example: a = 255, b = 0, k = 128 gives 127.
    return b + floorDiv(k * (a - b), 256);
}

} // namespace

QRgb blend(QRgb a, QRgb b, int percent)
{
    // percent is a's weight. Example: 50 gives k = nearest(128.0) = 128, and 5 gives nearest(12.8)
    // = 13, so blend(color, white, 5) is nearly white.
    const int k = nearest(percent * 2.56);
    return qRgb(blendChannel(qRed(a), qRed(b), k), blendChannel(qGreen(a), qGreen(b), k),
                blendChannel(qBlue(a), qBlue(b), k));
}

// The weights are out of 256 and scale a pixel's distance from the bar colour in marqueeBlend. The
// first and last fade entries ramp down toward 96 as mirror images, and the middle ones are 96.
// Example: length 10 and fade 3 give 254, 201 and 148 at indices 0 to 2 and at 9 to 7, and 96 at 3
// to 6. When 2 * fade exceeds length, the loop stops early and the middle entries keep 0.
QList<int> marqueeWeights(int length, int fade)
{
    QList<int> weights(qMax(length, 0), 0);
    for (int k = 0; k <= length - 1 - fade; ++k) {
        if (k < fade) {
            // 80-bit arithmetic keeps 159 / q * q at exactly 159, so the ends weigh 254.
            const int weight = int(std::trunc(159.0L / fade * (fade - k))) + 95;
            weights[k] = weight;
            weights[length - 1 - k] = weight;
        } else {
            weights[k] = 96;
        }
    }
    return weights;
}

} // namespace VistaProBarMath

namespace {

using VistaProBarMath::blend;
using VistaProBarMath::nearest;

// c1 to c4 are the two gradient segments across the bar's thickness, and e1 and e2 are the edge
// shades blended in along its length.
struct Palette {
    QRgb c1, c2, c3, c4, e1, e2;
};

Palette barPalette(QRgb color)
{
    // Light tints for the upper gloss and darker shades for the lower part and the edge start, all
    // taken from the one bar colour.
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    return {blend(color, white, 5), blend(color, white, 50), blend(color, black, 60),
            blend(color, black, 80), blend(color, black, 50), blend(color, white, 50)};
}

// Fixed greys for the empty track, used whether or not the bar has a position.
const Palette kTrackPalette = {qRgb(253, 253, 253), qRgb(218, 218, 218), qRgb(160, 160, 160),
                               qRgb(213, 213, 213), qRgb(200, 200, 200), qRgb(253, 253, 253)};

using Channel = int (*)(QRgb);
constexpr Channel kChannels[3] = {qRed, qGreen, qBlue};

QRgb perChannel(QRgb a, QRgb b, int (*rule)(int, int))
{
    return qRgb(rule(qRed(a), qRed(b)), rule(qGreen(a), qGreen(b)), rule(qBlue(a), qBlue(b)));
}

void setPixel(QImage &image, int x, int y, QRgb value)
{
    // Clips silently, so callers may pass rectangles that reach past the image.
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height())
        reinterpret_cast<QRgb *>(image.scanLine(y))[x] = value;
}

// The glossy fill of the rectangle (left, top)-(right, bottom).
void glossyFill(QImage &image, int left, int top, int right, int bottom, const Palette &palette, bool horizontal)
{
    // Only the pixels inside the bounds are painted: with left 1 and right 100, w is 98 and
    // columns 1 to 98 are filled. n runs across the thickness and m along the length. s splits the
    // upper gloss from the lower gradient: a horizontal bar with h = 18 gives s = trunc(8.0) = 8.
    const int w = right - left - 1;
    const int h = bottom - top - 1;
    if (w < 1 || h < 2)
        return;
    const int n = horizontal ? h : w;
    const int s = horizontal ? int(std::trunc(h / 2.25)) : int(std::trunc(w / 2.5));
    const int m = horizontal ? w : h;

    QList<QRgb> gloss(n);
    for (int k = 0; k < n; ++k) {
        int channels[3];
        for (int c = 0; c < 3; ++c) {
            const Channel channel = kChannels[c];
            // Rows before s go from c1 toward c2 over s steps. Later rows go from c3 toward c4
            // scaled by n, so the lower part starts at c3 already s/n of the way along.
            channels[c] = k < s ? channel(palette.c1) + k * (channel(palette.c2) - channel(palette.c1)) / s
                                : channel(palette.c3) + k * (channel(palette.c4) - channel(palette.c3)) / n;
        }
        gloss[k] = qRgb(channels[0], channels[1], channels[2]);
    }

    // Each step d paints the two mirrored lines d and m-1-d, so only half the length is walked,
    // and with an odd m the middle line is painted twice with one value. The edge colour moves
    // from e1 to e2 over the first 25 lines from each end.
    const int half = (m + 1) / 2;
    for (int d = 0; d < half; ++d) {
        QRgb edge = palette.e2;
        if (d < 25)
            edge = qRgb(qRed(palette.e1) + d * (qRed(palette.e2) - qRed(palette.e1)) / 25,
                        qGreen(palette.e1) + d * (qGreen(palette.e2) - qGreen(palette.e1)) / 25,
                        qBlue(palette.e1) + d * (qBlue(palette.e2) - qBlue(palette.e1)) / 25);
        for (int k = 0; k < n; ++k) {
            const QRgb g = gloss[k];
            QRgb value;
            // The outermost line moves an eighth of the way toward the edge shade. Gloss rows and
            // the last row move a quarter, and the rest move half.
            if (d == 0)
                value = perChannel(g, edge, [](int gc, int ec) { return gc + floorDiv(ec - gc, 8); });
            else if (k < s || k == n - 1)
                value = perChannel(g, edge, [](int gc, int ec) { return gc + floorDiv(ec - gc, 4); });
            else
                value = perChannel(g, edge, [](int gc, int ec) { return gc + (ec - gc) / 2; });
            for (int along : {d, m - 1 - d}) {
                if (horizontal)
                    setPixel(image, left + along, top + k, value);
                else
                    setPixel(image, left + k, top + along, value);
            }
        }
    }
}

// Re-tints existing pixels: each channel becomes color + floor(weight * (pixel - color) / 256), so
// the weight is the share of the old pixel kept. Columns or rows outside the image are skipped, so
// a block sliding in from an edge shows only its visible part. Example: width 200, marqueeSize 40
// and marqueeFade 30 give length 80 and fade 24.
void marqueeBlend(QImage &image, const VistaProBarLook &look, int left, int top)
{
    const bool horizontal = look.orientation == vpbHorizontal;
    const int extent = horizontal ? image.width() : image.height();
    const int length = int(std::trunc(extent * look.marqueeSize / 100.0));
    const int fade = int(std::trunc(length * look.marqueeFade / 100.0));
    const QList<int> weights = VistaProBarMath::marqueeWeights(length, fade);
    const QRgb color = look.color.rgb();
    auto apply = [&weights, color](QRgb pixel, int k) {
        const int g = weights[k];
        return qRgb(qRed(color) + floorDiv(g * (qRed(pixel) - qRed(color)), 256),
                    qGreen(color) + floorDiv(g * (qGreen(pixel) - qGreen(color)), 256),
                    qBlue(color) + floorDiv(g * (qBlue(pixel) - qBlue(color)), 256));
    };
    for (int k = 0; k < length; ++k) {
        if (horizontal) {
            const int x = left + k;
            if (x < 0 || x >= image.width())
                continue;
            for (int y = 0; y < image.height(); ++y) {
                QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
                row[x] = apply(row[x], k);
            }
        } else {
            const int y = top + k;
            if (y < 0 || y >= image.height())
                continue;
            QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                row[x] = apply(row[x], k);
        }
    }
}

void drawFrame(QImage &image, QRgb window)
{
    const int w = image.width();
    const int h = image.height();
    // The window-colour fill also clears the whole image before anything else is drawn. The top
    // edge is then lightened between the corners, and the corners are set last.
    image.fill(window);
    const QRgb grey = qRgb(160, 160, 160);
    for (int x = 0; x < w; ++x) {
        setPixel(image, x, 0, grey);
        setPixel(image, x, h - 1, grey);
    }
    for (int y = 0; y < h; ++y) {
        setPixel(image, 0, y, grey);
        setPixel(image, w - 1, y, grey);
    }
    for (int x = 1; x <= w - 2; ++x)
        setPixel(image, x, 0, qRgb(192, 192, 192));
    const QRgb corner = blend(qRgb(255, 255, 255), qRgb(192, 192, 192), 50);
    for (const QPoint &p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
        setPixel(image, p.x(), p.y(), corner);
}

} // namespace

QImage renderVistaProBar(const VistaProBarLook &look, int width, int height)
{
    // A negative size becomes 0, and the empty image is returned undrawn.
    QImage image(qMax(width, 0), qMax(height, 0), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    const int w = width;
    const int h = height;
    const bool horizontal = look.orientation == vpbHorizontal;

    drawFrame(image, look.windowColor.rgb());
    if (!look.altMode)
        glossyFill(image, 1, 1, w, h, kTrackPalette, horizontal);

    // f is the filled fraction; in marquee mode it is the animation step instead. When max equals
    // min, f stays 0 and no division happens. Example: min 0, max 200 and position 50 give 0.25.
    double f = 0;
    if (look.marquee)
        f = look.marqueeStep / 100.0;
    else if (look.max != look.min)
        f = double(look.position - look.min) / double(look.max - look.min);

    int left, top, right, bottom;
    // A horizontal fill grows from the left: width 200 at f 0.25 gives right = 50. A vertical fill
    // grows from the bottom, with top held at 1 or more. A horizontal marquee block ends at the
    // step and reaches marqueeSize percent of the length back to the left. A vertical one starts
    // at the step, measured from the bottom, and reaches the same length downward, so either can
    // begin outside the image.
    if (!look.marquee && horizontal) {
        left = 1, top = 1, right = nearest(w * f), bottom = h;
    } else if (!look.marquee) {
        left = 1, top = qMax(1, h - nearest(h * f)), right = w, bottom = h;
    } else if (horizontal) {
        left = nearest(w * f) - nearest(look.marqueeSize / 100.0 * w), top = 1, right = nearest(w * f), bottom = h;
    } else {
        left = 1, top = h - nearest(h * f), right = w, bottom = h + nearest(look.marqueeSize / 100.0 * h) - nearest(h * f);
    }

    // right is only a horizontal bound. A horizontal bar at position min gives 0, and nothing is
    // drawn over the track.
    if (right > 0) {
        if (look.marquee)
            marqueeBlend(image, look, left, top);
        else
            glossyFill(image, left, top, right, bottom, barPalette(look.color.rgb()), horizontal);
    }

    if (look.showPosText) {
        // The percentage comes from f, so in marquee mode it shows the animation step.
        const QString value = look.percentage ? QString::number(nearest(f * 100)) + u'%' : QString::number(look.position);
        const QString text = look.posTextPrefix + value + look.posTextSuffix;
        QPainter painter(&image);
        painter.setFont(look.font);
        painter.setPen(look.textColor);
        const QFontMetrics metrics(look.font);
        const int textWidth = metrics.horizontalAdvance(text);
        const int textHeight = metrics.height();
        // The text is measured with the font's metrics and placed in a rectangle of exactly its
        // size at the centre. Text wider than the bar gets a negative x, and the image cuts it
        // off.
        painter.drawText(QRect((w - textWidth) / 2, (h - textHeight) / 2, textWidth, textHeight),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    }
    return image;
}
