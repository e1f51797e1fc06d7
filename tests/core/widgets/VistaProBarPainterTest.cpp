/*
 * Tests the pure helpers behind the progress-bar painter: blend, nearest and the marquee weights.
 * It then renders whole bars with renderVistaProBar and checks single pixels of the frame, fill,
 * track and marquee. Each look starts from lime(), which sets only position and alt mode. Tests
 * change orientation, range or marquee fields on top of that.
 */
#include "widgets/VistaProBarPainter.h"

#include <gtest/gtest.h>

namespace {

using VistaProBarMath::blend;

// Pixels are compared as plain RGB triples, so a failure prints readable values through PrintTo.
struct Rgb {
    int r, g, b;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

void PrintTo(const Rgb &c, std::ostream *os)
{
    *os << '(' << c.r << ", " << c.g << ", " << c.b << ')';
}

Rgb at(const QImage &image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return {qRed(pixel), qGreen(pixel), qBlue(pixel)};
}

// Every other look field keeps its default.
VistaProBarLook lime(int position, bool altMode)
{
    VistaProBarLook look;
    look.position = position;
    look.altMode = altMode;
    return look;
}

TEST(VistaProBarMath, BlendAndRounding)
{
    // The expected values fit a weight k in 256ths taken from the percentage, with the result
    // truncated. For example, at 60 % the green channel gets 255 * 154 / 256 ≈ 153.4, giving 153.
    EXPECT_EQ(blend(qRgb(255, 255, 255), qRgb(192, 192, 192), 50), qRgb(223, 223, 223));
    EXPECT_EQ(blend(qRgb(0, 255, 0), qRgb(255, 255, 255), 5), qRgb(242, 255, 242));   // k = 13
    EXPECT_EQ(blend(qRgb(0, 255, 0), qRgb(0, 0, 0), 60), qRgb(0, 153, 0));           // k = 154
    EXPECT_EQ(blend(qRgb(0, 255, 0), qRgb(0, 0, 0), 80), qRgb(0, 204, 0));           // k = 205
    // nearest rounds halves to the even neighbour: 216.5 goes down, 217.5 goes up and -0.5 goes to
    // 0.
    EXPECT_EQ(VistaProBarMath::nearest(216.5), 216);
    EXPECT_EQ(VistaProBarMath::nearest(217.5), 218);
    EXPECT_EQ(VistaProBarMath::nearest(-0.5), 0);
}

TEST(VistaProBarPainter, FrameAndCorners)
{
    // At 0 % only the frame and the white interior are drawn.
    const QImage image = renderVistaProBar(lime(0, true), 20, 10);
    ASSERT_EQ(image.size(), QSize(20, 10));
    const Rgb corner{223, 223, 223}, grey{160, 160, 160}, silver{192, 192, 192}, white{255, 255, 255};
    // Corners are 223, the 50 % blend of white and silver from the first blend check.
    EXPECT_EQ(at(image, 0, 0), corner);
    EXPECT_EQ(at(image, 19, 0), corner);
    EXPECT_EQ(at(image, 0, 9), corner);
    EXPECT_EQ(at(image, 19, 9), corner);
    // The top edge is silver; the other three edges are grey.
    EXPECT_EQ(at(image, 1, 0), silver);
    EXPECT_EQ(at(image, 18, 0), silver);
    EXPECT_EQ(at(image, 5, 9), grey);
    EXPECT_EQ(at(image, 0, 5), grey);
    EXPECT_EQ(at(image, 19, 5), grey);
    EXPECT_EQ(at(image, 10, 5), white);
}

// 433 x 17 at 50 % in alt mode: the fill image is 214 x 15 at (1, 1), its light part 6 rows.
TEST(VistaProBarPainter, HalfFullAltModeBar)
{
    // Image rows are gloss rows plus one for the top frame, so gloss row 5 is image row 6 and
    // image row 16 is the bottom frame.
    const QImage image = renderVistaProBar(lime(50, true), 433, 17);
    // Rows 6 and 7 (gloss 5 and 6) across the break, far from the ends.
    EXPECT_EQ(at(image, 101, 6), (Rgb{142, 255, 142}));
    EXPECT_EQ(at(image, 101, 7), (Rgb{63, 214, 63}));
    // The last gloss row takes a quarter of the edge colour.
    EXPECT_EQ(at(image, 101, 15), (Rgb{31, 213, 31}));
    // Edge shading on gloss row 8: the very ends, and 10 pixels in.
    EXPECT_EQ(at(image, 1, 9), (Rgb{0, 173, 0}));
    // The fill's last column is 1 + 214 - 1 = 214, shaded like the first.
    EXPECT_EQ(at(image, 214, 9), (Rgb{0, 173, 0}));
    EXPECT_EQ(at(image, 11, 9), (Rgb{25, 179, 25}));
    EXPECT_EQ(at(image, 204, 9), (Rgb{25, 179, 25}));
    // Past the fill, the interior is the window colour.
    EXPECT_EQ(at(image, 215, 9), (Rgb{255, 255, 255}));
    EXPECT_EQ(at(image, 431, 9), (Rgb{255, 255, 255}));
    EXPECT_EQ(at(image, 101, 16), (Rgb{160, 160, 160}));
}

TEST(VistaProBarPainter, TrackPaletteInNormalMode)
{
    // At 0 % in normal mode, the bar shows its grey track gloss rows instead of a fill.
    const QImage image = renderVistaProBar(lime(0, false), 60, 17);
    EXPECT_EQ(at(image, 31, 3), (Rgb{244, 244, 244})); // light gloss row 2
    EXPECT_EQ(at(image, 31, 11), (Rgb{224, 224, 224})); // dark gloss row 10
}

TEST(VistaProBarPainter, VerticalBarFillsFromTheBottom)
{
    VistaProBarLook look = lime(50, true);
    look.orientation = vpbVertical;
    const QImage image = renderVistaProBar(look, 17, 100);
    // At 50 % of 100 rows, rows up to 49 stay empty and the fill starts at row 50, from the
    // bottom.
    EXPECT_EQ(at(image, 7, 49), (Rgb{255, 255, 255}));
    EXPECT_EQ(at(image, 7, 74), (Rgb{60, 211, 60}));
    EXPECT_NE(at(image, 7, 50), (Rgb{255, 255, 255}));
}

TEST(VistaProBarPainter, MarqueeBlockWeights)
{
    // 173 columns split into 51 fading columns on each side and a flat middle of 71 columns at 96,
    // from column 51 to 121. The weights are symmetric, with 254 at both ends.
    const QList<int> weights = VistaProBarMath::marqueeWeights(173, 51);
    ASSERT_EQ(weights.size(), 173);
    EXPECT_EQ(weights[0], 254);
    EXPECT_EQ(weights[172], 254);
    EXPECT_EQ(weights[1], 250);
    EXPECT_EQ(weights[50], 98);
    EXPECT_EQ(weights[51], 96);
    EXPECT_EQ(weights[86], 96);
    EXPECT_EQ(weights[121], 96);
    EXPECT_EQ(weights[122], 98);
}

TEST(VistaProBarPainter, MarqueeBlockOverTheBar)
{
    VistaProBarLook look = lime(0, true);
    look.marquee = true;
    // The block spans 173 columns, the width used for the weights above. Its middle column is 130
    // + 86 = 216, which falls in the flat part.
    look.marqueeStep = 70; // block from column 130 to 302
    const QImage image = renderVistaProBar(look, 433, 17);
    EXPECT_EQ(at(image, 129, 8), (Rgb{255, 255, 255}));
    EXPECT_EQ(at(image, 130, 8), (Rgb{253, 255, 253}));
    EXPECT_EQ(at(image, 216, 8), (Rgb{95, 255, 95}));
    EXPECT_EQ(at(image, 216, 0), (Rgb{72, 231, 72})); // the frame is blended too
    EXPECT_EQ(at(image, 302, 8), (Rgb{253, 255, 253}));
    EXPECT_EQ(at(image, 303, 8), (Rgb{255, 255, 255}));
}

TEST(VistaProBarPainter, EmptyRangeDrawsNoFill)
{
    // min == max leaves no span to fill, even with position set to that value.
    VistaProBarLook look = lime(5, true);
    look.min = 5;
    look.max = 5;
    const QImage image = renderVistaProBar(look, 100, 17);
    for (int x = 1; x < 99; ++x)
        ASSERT_EQ(at(image, x, 8), (Rgb{255, 255, 255})) << x;
}

TEST(VistaProBarPainter, DegenerateSizesDrawWithoutFault)
{
    // Only the output size is checked: zero-sized, one-pixel and thin bars, with the marquee
    // fields pushed to 255, must render at the requested size.
    for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(2, 2), QSize(3, 3), QSize(1, 40), QSize(40, 1)}) {
        for (bool marquee : {false, true}) {
            VistaProBarLook look = lime(100, false);
            look.marquee = marquee;
            look.marqueeStep = 139;
            look.marqueeSize = 255;
            look.marqueeFade = 255;
            EXPECT_EQ(renderVistaProBar(look, size.width(), size.height()).size(), size);
        }
    }
}

} // namespace
