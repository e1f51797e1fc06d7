/*
 * Tests the thumbnail pipeline. fitSize picks the fitted size, reducedDecodingScale picks how far
 * the JPEG decoder shrinks while decoding, bilinearResample finishes the resize, and
 * scalePictureIntoBox combines them to centre a picture in a box filled with a background colour.
 * Test pictures come from encodeJpeg, or from libjpeg directly for progressive scans. claimSize
 * edits a frame header to fake a huge picture. Patterned pictures let the checks catch shifts,
 * mirroring and wrong reduction factors by sampling a red ramp, a blue left quarter and a green
 * lower half.
 */
#include "history/Thumbnail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace {

// A single-colour picture, encoded at quality 95.
QByteArray uniformJpeg(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(color);
    return encodeJpeg(image, 95);
}

// A progressive picture, as the encoder writes it when asked for successive scans.
QByteArray progressiveJpeg(int width, int height, bool grey)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer, jpeg_mem_dest allocates the output itself, which is why the buffer is
    // freed with free after the copy.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space is set first.
    // jpeg_simple_progression then switches to a series of progressive scans.
    jpeg_set_defaults(&info);
    jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // Every row holds the same value 128, so the picture is uniform.
    std::vector<unsigned char> row(size_t(width) * size_t(info.input_components), 128);
    while (info.next_scanline < info.image_height) {
        unsigned char *rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

// Rewrites the size in the picture's frame header (SOF0 or SOF2) without touching its data.
void claimSize(QByteArray &jpeg, int width, int height)
{
    // The search starts after the two-byte start marker. A frame header has two marker bytes, a
    // two-byte length and a one-byte precision, so the height sits at i+5..i+6 and the width at
    // i+7..i+8, both big-endian. For example, 16384 is written as 0x40 0x00.
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        if (uchar(jpeg[i]) == 0xFF && (uchar(jpeg[i + 1]) == 0xC0 || uchar(jpeg[i + 1]) == 0xC2)) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return;
        }
    }
    ADD_FAILURE() << "no frame header";
}

bool near(QRgb pixel, QColor color)
{
    // Three levels of slack per channel absorb JPEG loss.
    return qAbs(qRed(pixel) - color.red()) <= 3 && qAbs(qGreen(pixel) - color.green()) <= 3
        && qAbs(qBlue(pixel) - color.blue()) <= 3;
}

const QColor kPicture(200, 60, 40);

TEST(Thumbnail, FitSizeAndDecodingScale)
{
    // For 100x200 into 80x45 the height limits: 100 × 45 / 200 = 22.5, which becomes 22.
    EXPECT_EQ(fitSize(80, 45, 100, 200), QSize(22, 45));
    EXPECT_EQ(fitSize(80, 45, 160, 90), QSize(80, 45));
    // A 120x90 picture is smaller than the box and keeps its size, so fitting does not enlarge.
    EXPECT_EQ(fitSize(320, 180, 120, 90), QSize(120, 90));
    // For 400x100 the width limits: 100 × 80 / 400 = 20.
    EXPECT_EQ(fitSize(80, 45, 400, 100), QSize(80, 20));
    // A zero side gives no size at all.
    EXPECT_EQ(fitSize(80, 45, 0, 10), std::nullopt);
    // In every case here, the decoded picture stays at least as large as the box on both sides.
    // 320/4 = 80 and 180/4 = 45, so a quarter fits exactly.
    EXPECT_EQ(reducedDecodingScale(320, 180, 80, 45), 4);
    // 1280x720 is sixteen times the box, yet the expected reduction stops at 8.
    EXPECT_EQ(reducedDecodingScale(1280, 720, 80, 45), 8);
    // 100/2 = 50 is already narrower than 80, so the picture decodes at full size.
    EXPECT_EQ(reducedDecodingScale(100, 200, 80, 45), 1);
    // 480/2 = 240 and 360/2 = 180 still cover 160x90, but 480/4 = 120 does not.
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
    // Output column 0 reads source column 0 exactly.
    EXPECT_EQ(resampled->pixelColor(0, 0), QColor(10, 0, 0));
    EXPECT_EQ(resampled->pixelColor(1, 0), QColor(12, 0, 0));
    // A source one pixel wide has no width - 1 span for the step, and the resample returns
    // nothing.
    EXPECT_FALSE(bilinearResample(QImage(1, 5, QImage::Format_RGB888), 1, 2));
}

// The resample's pixels, channel by channel and pixel by pixel, from the defining float sums.
TEST(Thumbnail, ResampleMatchesTheChannelByChannelFormulaOnNoisyPictures)
{
    // A fixed seed makes the noise the same on every run.
    std::srand(7);
    // The sizes include an enlargement from 3x2 to 7x5 and a 255x2 source shrunk to a single
    // pixel.
    const QSize sizes[][2] = {{{97, 61}, {40, 23}}, {{480, 270}, {320, 180}}, {{3, 2}, {7, 5}}, {{255, 2}, {1, 1}}};
    for (const auto &[from, to] : sizes) {
        QImage source(from, QImage::Format_RGB888);
        for (int y = 0; y < from.height(); ++y) {
            uchar *row = source.scanLine(y);
            for (int x = 0; x < from.width() * 3; ++x)
                row[x] = uchar(std::rand() % 256);
        }
        const std::optional<QImage> resampled = bilinearResample(source, to.width(), to.height());
        ASSERT_TRUE(resampled);
        // The step is the output size over the source size minus one. For 97 wide into 40, fx = x
        // × 96 / 40, so each output column moves 2.4 source columns.
        const float fxs = float(to.width()) / float(from.width() - 1);
        const float fys = float(to.height()) / float(from.height() - 1);
        int differing = 0;
        for (int y = 0; y < to.height(); ++y) {
            const float fy = float(y) / fys;
            const int iy = int(fy);
            const float dy = fy - float(iy);
            // qMin clamps the neighbour row and column at the last line, so edge pixels repeat.
            const uchar *row0 = source.constScanLine(qMin(iy, from.height() - 1));
            const uchar *row1 = source.constScanLine(qMin(iy + 1, from.height() - 1));
            for (int x = 0; x < to.width(); ++x) {
                const float fx = float(x) / fxs;
                const int ix = int(fx);
                const float dx = fx - float(ix);
                const int x0 = qMin(ix, from.width() - 1) * 3;
                const int x1 = qMin(ix + 1, from.width() - 1) * 3;
                for (int c = 0; c < 3; ++c) {
                    // The weight products are grouped exactly as in the defining sums, so the
                    // float results can be compared to the byte.
                    const float value = row0[x0 + c] * ((1.0f - dx) * (1.0f - dy)) + row0[x1 + c] * (dx * (1.0f - dy))
                        + row1[x0 + c] * ((1.0f - dx) * dy) + row1[x1 + c] * (dx * dy);
                    // std::nearbyint rounds to nearest with ties to even under the default mode,
                    // so 11.5 gives 12.
                    const int expected = qBound(0, int(std::nearbyint(value)), 255);
                    differing += resampled->constScanLine(y)[x * 3 + c] != expected;
                }
            }
        }
        EXPECT_EQ(differing, 0) << from.width() << "x" << from.height() << " to " << to.width() << "x" << to.height();
    }
}

// A picture whose every part is told apart: red rises from left to right, green switches
// on at half the height, blue is on in the left quarter. A shift, a mirror or a wrong
// reduction factor moves the ramp or the edges.
QByteArray patternedJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(255 * x / (width - 1), y < height / 2 ? 0 : 255, x < width / 4 ? 255 : 0));
    }
    return encodeJpeg(image, 95);
}

// Checks the pattern as it should appear fitted into the rectangle at (left, top), w x h.
void expectPattern(const QImage &box, int left, int top, int width, int height)
{
    // The ramp is sampled every third column, three pixels in from each edge, a quarter of the way
    // down and so away from the green edge. Its expected value is 255 × x / width, with 14 levels
    // of slack for JPEG loss and resampling.
    for (int x = 3; x < width - 3; x += 3) {
        const int expected = 255 * x / width;
        const QColor pixel = box.pixelColor(left + x, top + height / 4);
        EXPECT_NEAR(pixel.red(), expected, 14) << "ramp at " << x;
    }
    const int quarter = width / 4;
    const int half = height / 2;
    // The samples sit three pixels either side of the blue and green edges, where softening still
    // leaves clear highs and lows.
    EXPECT_GT(box.pixelColor(left + quarter - 3, top + 2).blue(), 190);
    EXPECT_LT(box.pixelColor(left + quarter + 3, top + 2).blue(), 65);
    EXPECT_LT(box.pixelColor(left + width / 2, top + half - 3).green(), 65);
    EXPECT_GT(box.pixelColor(left + width / 2, top + half + 3).green(), 190);
}

TEST(Thumbnail, QuarterDecodingFillsTheBox)
{
    const std::optional<QImage> box = scalePictureIntoBox(patternedJpeg(320, 180), 80, 45, Qt::black);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size(), QSize(80, 45));
    expectPattern(*box, 0, 0, 80, 45);
}

TEST(Thumbnail, EighthDecodingThenResample)
{
    const std::optional<QImage> box = scalePictureIntoBox(patternedJpeg(1280, 720), 80, 45, Qt::black);
    ASSERT_TRUE(box);
    expectPattern(*box, 0, 0, 80, 45);
    const std::optional<QImage> wide = scalePictureIntoBox(patternedJpeg(1280, 720), 320, 180, Qt::black);
    ASSERT_TRUE(wide);
    expectPattern(*wide, 0, 0, 320, 180);
}

TEST(Thumbnail, SmallPictureCentredWithBands)
{
    // 120x90 is not enlarged, so it sits at (100, 45): (320 - 120) / 2 = 100 and (180 - 90) / 2 =
    // 45. Columns 99 and 220 and rows 44 and 135 are just outside the picture.
    const std::optional<QImage> box = scalePictureIntoBox(patternedJpeg(120, 90), 320, 180, Qt::black);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size(), QSize(320, 180));
    EXPECT_EQ(box->pixelColor(99, 90), QColor(Qt::black));
    EXPECT_EQ(box->pixelColor(220, 90), QColor(Qt::black));
    EXPECT_EQ(box->pixelColor(160, 44), QColor(Qt::black));
    EXPECT_EQ(box->pixelColor(160, 135), QColor(Qt::black));
    expectPattern(*box, 100, 45, 120, 90);
}

TEST(Thumbnail, TallPictureFittedAtLeft29)
{
    // 100x200 fits as 22x45, and (80 - 22) / 2 = 29 places it at columns 29 to 50, so columns 28
    // and 51 are band.
    const std::optional<QImage> box = scalePictureIntoBox(patternedJpeg(100, 200), 80, 45, Qt::black);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->pixelColor(28, 20), QColor(Qt::black));
    EXPECT_EQ(box->pixelColor(51, 20), QColor(Qt::black));
    EXPECT_GT(box->pixelColor(29, 20).blue(), 150); // the picture's blue left quarter starts at 29
    EXPECT_LT(box->pixelColor(29, 8).green(), 65);
    EXPECT_GT(box->pixelColor(29, 36).green(), 190);
    EXPECT_GT(box->pixelColor(49, 20).red(), 190);
}

// A picture whose header claims a huge size is refused before the decoder sets memory aside
// for it: a progressive picture keeps every coefficient of its claimed size.
TEST(Thumbnail, HugeClaimedSizeGivesNoThumbnail)
{
    for (const bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        QByteArray jpeg = progressiveJpeg(64, 64, grey);
        // The unedited picture fits, so any later refusal comes from the claimed size alone.
        ASSERT_TRUE(scalePictureIntoBox(jpeg, 80, 45, Qt::black));
        claimSize(jpeg, grey ? 25000 : 16384, grey ? 25000 : 16384);
        EXPECT_FALSE(scalePictureIntoBox(jpeg, 80, 45, Qt::black));
        // The refusal holds whether or not the picture must be whole.
        EXPECT_FALSE(scalePictureIntoBox(jpeg, 80, 45, Qt::black, PictureEnd::MustBeWhole));
    }
    QByteArray large = progressiveJpeg(64, 64, false);
    // Only the width is raised, to one above 8192.
    claimSize(large, 8193, 64);
    EXPECT_FALSE(scalePictureIntoBox(large, 80, 45, Qt::black));
}

// Required whole, a picture cut short gives no thumbnail, at every reduced scale of decoding;
// otherwise it still fits, the missing part grey.
TEST(Thumbnail, PictureCutShortIsNotWhole)
{
    // Three box sizes, so the cut picture is tried at more than one decoding reduction.
    for (const QSize box : {QSize(80, 45), QSize(320, 180), QSize(640, 360)}) {
        SCOPED_TRACE(box.width());
        const QByteArray whole = patternedJpeg(640, 360);
        const auto fit = [box](const QByteArray &jpeg, PictureEnd end) {
            return scalePictureIntoBox(jpeg, box.width(), box.height(), Qt::black, end).has_value();
        };
        EXPECT_TRUE(fit(whole, PictureEnd::MustBeWhole));
        EXPECT_FALSE(fit(whole.left(whole.size() / 2), PictureEnd::MustBeWhole));
        EXPECT_FALSE(fit(whole.left(whole.size() - 2), PictureEnd::MustBeWhole)); // only the end marker missing
        EXPECT_TRUE(fit(whole.left(whole.size() / 2), PictureEnd::MayBeCut));
        // Text and empty input are refused as well.
        EXPECT_FALSE(fit("<html>not found</html>", PictureEnd::MustBeWhole));
        EXPECT_FALSE(fit({}, PictureEnd::MustBeWhole));
    }
}

TEST(Thumbnail, UnusablePicturesGiveNoThumbnail)
{
    EXPECT_FALSE(scalePictureIntoBox("<html>not a picture</html>", 80, 45, Qt::black));
    EXPECT_FALSE(scalePictureIntoBox({}, 80, 45, Qt::black));
    // 1 × 45 / 500 rounds down to a width of 0, so there is nothing to draw.
    EXPECT_FALSE(scalePictureIntoBox(uniformJpeg(1, 500, kPicture), 80, 45, Qt::black)); // one pixel wide, too tall
    // Here the height becomes 1 × 80 / 500 = 0.
    EXPECT_FALSE(scalePictureIntoBox(uniformJpeg(500, 1, kPicture), 80, 45, Qt::black));
}

TEST(Thumbnail, EncodedResultDecodesAgain)
{
    const std::optional<QImage> box = scalePictureIntoBox(uniformJpeg(640, 360, kPicture), 320, 180, Qt::black);
    ASSERT_TRUE(box);
    // The box, encoded again, decodes to the same colour within three levels at its centre.
    const std::optional<QImage> again = scalePictureIntoBox(encodeJpeg(*box), 320, 180, Qt::black);
    ASSERT_TRUE(again);
    EXPECT_TRUE(near(again->pixel(160, 90), kPicture));
}

} // namespace
