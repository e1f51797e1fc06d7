#include "history/Thumbnail.h"

#include <gtest/gtest.h>

namespace {

QByteArray uniformJpeg(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(color);
    return encodeJpeg(image, 95);
}

bool near(QRgb pixel, QColor color)
{
    return qAbs(qRed(pixel) - color.red()) <= 3 && qAbs(qGreen(pixel) - color.green()) <= 3
        && qAbs(qBlue(pixel) - color.blue()) <= 3;
}

const QColor kPicture(200, 60, 40);

TEST(Thumbnail, FitSizeAndDecodingScale)
{
    EXPECT_EQ(fitSize(80, 45, 100, 200), QSize(22, 45));
    EXPECT_EQ(fitSize(80, 45, 160, 90), QSize(80, 45));
    EXPECT_EQ(fitSize(320, 180, 120, 90), QSize(120, 90));
    EXPECT_EQ(fitSize(80, 45, 400, 100), QSize(80, 20));
    EXPECT_EQ(fitSize(80, 45, 0, 10), std::nullopt);
    EXPECT_EQ(reducedDecodingScale(320, 180, 80, 45), 4);
    EXPECT_EQ(reducedDecodingScale(1280, 720, 80, 45), 8);
    EXPECT_EQ(reducedDecodingScale(100, 200, 80, 45), 1);
    EXPECT_EQ(reducedDecodingScale(480, 360, 160, 90), 2);
}

TEST(Thumbnail, BilinearWeightsAndRounding)
{
    QImage source(4, 2, QImage::Format_RGB888);
    const int values[4] = {10, 11, 12, 13};
    for (int x = 0; x < 4; ++x) {
        source.setPixelColor(x, 0, QColor(values[x], 0, 0));
        source.setPixelColor(x, 1, QColor(values[x], 100, 0));
    }
    // fxs = 2 / 3: column 1 reads 1.5 of the way, halfway between 11 and 12, which rounds to 12.
    const std::optional<QImage> resampled = bilinearResample(source, 2, 1);
    ASSERT_TRUE(resampled);
    EXPECT_EQ(resampled->pixelColor(0, 0), QColor(10, 0, 0));
    EXPECT_EQ(resampled->pixelColor(1, 0), QColor(12, 0, 0));
    EXPECT_FALSE(bilinearResample(QImage(1, 5, QImage::Format_RGB888), 1, 2));
}

TEST(Thumbnail, QuarterDecodingFillsTheBox)
{
    const std::optional<QImage> box = scalePictureIntoBox(uniformJpeg(320, 180, kPicture), 80, 45, Qt::black);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size(), QSize(80, 45));
    for (const QPoint &p : {QPoint(0, 0), QPoint(79, 44), QPoint(40, 22)})
        EXPECT_TRUE(near(box->pixel(p), kPicture)) << p.x() << ',' << p.y();
}

TEST(Thumbnail, EighthDecodingThenResample)
{
    const std::optional<QImage> box = scalePictureIntoBox(uniformJpeg(1280, 720, kPicture), 80, 45, Qt::black);
    ASSERT_TRUE(box);
    EXPECT_TRUE(near(box->pixel(0, 0), kPicture));
    EXPECT_TRUE(near(box->pixel(79, 44), kPicture));
}

TEST(Thumbnail, SmallPictureCentredWithBands)
{
    const std::optional<QImage> box = scalePictureIntoBox(uniformJpeg(120, 90, kPicture), 320, 180, Qt::black);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size(), QSize(320, 180));
    EXPECT_EQ(box->pixelColor(99, 90), QColor(Qt::black));
    EXPECT_TRUE(near(box->pixel(100, 90), kPicture));
    EXPECT_TRUE(near(box->pixel(219, 90), kPicture));
    EXPECT_EQ(box->pixelColor(220, 90), QColor(Qt::black));
    EXPECT_EQ(box->pixelColor(160, 44), QColor(Qt::black));
    EXPECT_TRUE(near(box->pixel(160, 45), kPicture));
    EXPECT_TRUE(near(box->pixel(160, 134), kPicture));
    EXPECT_EQ(box->pixelColor(160, 135), QColor(Qt::black));
}

TEST(Thumbnail, TallPictureFittedAtLeft29)
{
    const std::optional<QImage> box = scalePictureIntoBox(uniformJpeg(100, 200, kPicture), 80, 45, Qt::black);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->pixelColor(28, 20), QColor(Qt::black));
    EXPECT_TRUE(near(box->pixel(29, 20), kPicture));
    EXPECT_TRUE(near(box->pixel(50, 20), kPicture));
    EXPECT_EQ(box->pixelColor(51, 20), QColor(Qt::black));
}

TEST(Thumbnail, UnusablePicturesGiveNoThumbnail)
{
    EXPECT_FALSE(scalePictureIntoBox("<html>not a picture</html>", 80, 45, Qt::black));
    EXPECT_FALSE(scalePictureIntoBox({}, 80, 45, Qt::black));
    EXPECT_FALSE(scalePictureIntoBox(uniformJpeg(1, 500, kPicture), 80, 45, Qt::black)); // one pixel wide, too tall
    EXPECT_FALSE(scalePictureIntoBox(uniformJpeg(500, 1, kPicture), 80, 45, Qt::black));
}

TEST(Thumbnail, EncodedResultDecodesAgain)
{
    const std::optional<QImage> box = scalePictureIntoBox(uniformJpeg(640, 360, kPicture), 320, 180, Qt::black);
    ASSERT_TRUE(box);
    const std::optional<QImage> again = scalePictureIntoBox(encodeJpeg(*box), 320, 180, Qt::black);
    ASSERT_TRUE(again);
    EXPECT_TRUE(near(again->pixel(160, 90), kPicture));
}

} // namespace
