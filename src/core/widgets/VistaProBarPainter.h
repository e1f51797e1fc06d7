#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

enum TVPBOrientation { vpbHorizontal, vpbVertical };

// Everything the glossy progress bar's picture depends on.
struct VistaProBarLook {
    int min = 0;
    int max = 100;
    int position = 0;
    TVPBOrientation orientation = vpbHorizontal;
    QColor color = QColor(0, 255, 0);
    bool altMode = false;
    bool marquee = false;
    int marqueeSize = 40; // percent of the bar's length
    int marqueeFade = 30; // percent of the block
    int marqueeStep = 0;  // the animation step, in percent of the bar's length
    bool percentage = false;
    bool showPosText = false;
    QString posTextPrefix;
    QString posTextSuffix;
    QFont font;
    QColor textColor = Qt::black;
    QColor windowColor = Qt::white;

    friend bool operator==(const VistaProBarLook &, const VistaProBarLook &) = default;
};

// Paints the whole bar into a new image of the given size: frame, glossy track, glossy fill or
// marquee block, and the position text. Text needs a running QGuiApplication; everything
// else is computed on 32-bit pixel rows.
QImage renderVistaProBar(const VistaProBarLook &look, int width, int height);

namespace VistaProBarMath {
// Per channel B + floor(k * (A - B) / 256) with k = p * 2.56 rounded half to even.
QRgb blend(QRgb a, QRgb b, int percent);
// x rounded to the nearest integer, ties to even.
int nearest(double x);
// The marquee block's weights along its length.
QList<int> marqueeWeights(int length, int fade);
}
