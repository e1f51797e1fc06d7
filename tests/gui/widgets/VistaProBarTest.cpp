/*
 * Checks TVistaProBar's defaults, the clamping of Position, the marquee timer and its cycle, the
 * position text, and drawing into another painter. Pictures are compared pixel for pixel. image()
 * renders the bar, and withText builds the expected picture by drawing the text over the bar
 * rendered without text.
 */
#include "widgets/VistaProBar.h"

#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The expected picture: the bar without text, and the text drawn centred over it.
QImage withText(TVistaProBar &bar, const QString &text)
{
    // ShowPosText is saved and restored, so only the expected picture lacks the bar's own text.
    const bool shown = bar.ShowPosText();
    bar.setShowPosText(false);
    QImage expected = bar.image();
    bar.setShowPosText(shown);
    QPainter painter(&expected);
    painter.setFont(bar.font());
    painter.setPen(bar.palette().color(QPalette::WindowText));
    const QFontMetrics metrics(bar.font());
    const int width = metrics.horizontalAdvance(text);
    // Centring: x = (bar width − text width) / 2 and y = (bar height − line height) / 2, both
    // rounded down by integer division.
    painter.drawText(QRect((bar.width() - width) / 2, (bar.height() - metrics.height()) / 2, width, metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    return expected;
}

TEST(VistaProBar, DefaultsAndClamping)
{
    TVistaProBar bar;
    EXPECT_EQ(bar.size(), QSize(150, 17));
    EXPECT_EQ(bar.Color(), QColor(0, 255, 0));
    EXPECT_EQ(bar.MarqueeSize(), 40);
    EXPECT_EQ(bar.MarqueeFade(), 30);
    EXPECT_EQ(bar.MarqueeSpeed(), 25);
    EXPECT_FALSE(bar.FTimer->isActive());

    bar.setPosition(150);
    // With the default range, positions are clamped into 0..100: 150 becomes 100 and −5 becomes 0.
    // AddPosition clamps the same way: 40 + 100 gives 100.
    EXPECT_EQ(bar.Position(), 100);
    bar.setPosition(-5);
    EXPECT_EQ(bar.Position(), 0);
    bar.setPosition(40);
    bar.AddPosition(100);
    EXPECT_EQ(bar.Position(), 100);
    bar.setMax(50); // no re-clamping
    EXPECT_EQ(bar.Position(), 100);
}

TEST(VistaProBar, MarqueeSwitchesTheTimerAndCycles)
{
    TVistaProBar bar;
    bar.setMarquee(true);
    EXPECT_TRUE(bar.FTimer->isActive());
    bar.setMarqueeSpeed(1);
    EXPECT_EQ(bar.FTimer->interval(), 1);
    QList<int> seen;
    // 141 ticks show the whole cycle: FMarqueeP runs from 1 to 140 and then starts again at 1.
    for (int i = 0; i < 141; ++i) {
        bar.TimerTick();
        seen << bar.FMarqueeP;
    }
    EXPECT_EQ(seen.first(), 1);
    EXPECT_EQ(seen[139], 140);
    EXPECT_EQ(seen[140], 1); // 140 steps in a cycle
    bar.setMarquee(false);
    EXPECT_FALSE(bar.FTimer->isActive());
    // Turning the marquee off stops the timer and resets the marquee position to 1.
    EXPECT_EQ(bar.FMarqueeP, 1);
}

TEST(VistaProBar, PercentageTextWithPrefixAndSuffixCentred)
{
    TVistaProBar bar;
    bar.resize(433, 17);
    bar.setAltMode(true);
    bar.setPosition(33);
    bar.setShowPosText(true);
    bar.setPercentage(true);
    bar.setPosTextPrefix(u"Done: "_qs);
    bar.setPosTextSuffix(u" so far"_qs);
    EXPECT_EQ(bar.image(), withText(bar, u"Done: 33% so far"_qs));
    bar.setPercentage(false);
    EXPECT_EQ(bar.image(), withText(bar, u"Done: 33 so far"_qs));
}

TEST(VistaProBar, EmptyRangeShowsZeroPercent)
{
    TVistaProBar bar;
    // Min equal to Max leaves an empty range; the percentage text must then read 0%.
    bar.setMin(7);
    bar.setMax(7);
    bar.setPosition(7);
    bar.setShowPosText(true);
    bar.setPercentage(true);
    EXPECT_EQ(bar.image(), withText(bar, u"0%"_qs));
}

TEST(VistaProBar, DrawPaintsTheWholeBarAnywhere)
{
    TVistaProBar bar;
    bar.setPosition(60);
    QImage target(200, 40, QImage::Format_RGB32);
    target.fill(Qt::blue);
    QPainter painter(&target);
    bar.Draw(painter, 30, 11);
    painter.end();
    // Draw at (30, 11) paints the same 150×17 picture as image(), and the pixel just left of it
    // keeps the blue fill.
    EXPECT_EQ(target.copy(30, 11, 150, 17), bar.image());
    EXPECT_EQ(target.pixel(29, 11), QColor(Qt::blue).rgb());
}

} // namespace
