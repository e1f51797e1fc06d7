#include "history/Thumbnail.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <jpeglib.h>
#include <jerror.h>

namespace {

// What the decoder may hold at once (a progressive picture keeps all its coefficients).
constexpr long kDecoderMemoryLimit = 256L * 1024 * 1024;
// Rows handed to the decoder per call; it fills up to its own output height (at most 4) at once.
constexpr JDIMENSION kRowsPerRead = 16;

struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    bool endOfDataIsError = false;
};

void escapeOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrorManager *>(info->err)->escape, 1);
}

// Warnings stay quiet, except that a picture cut short fails where a whole one is required.
void onMessage(j_common_ptr info, int level)
{
    auto *errors = reinterpret_cast<JpegErrorManager *>(info->err);
    if (level < 0 && errors->endOfDataIsError && errors->base.msg_code == JWRN_JPEG_EOF)
        std::longjmp(errors->escape, 1);
}

void silence(j_common_ptr) {}

// Errors jump back to the caller's setjmp instead of ending the process.
jpeg_error_mgr *escapingErrors(JpegErrorManager &errors)
{
    jpeg_error_mgr *manager = jpeg_std_error(&errors.base);
    manager->error_exit = escapeOnError;
    manager->emit_message = onMessage;
    manager->output_message = silence;
    return manager;
}

// Decodes the picture reduced for the box (1/1, 1/2, 1/4 or 1/8, chosen from its full size) into
// a 24-bit image; whole: a picture cut short fails. Only plain data lives across the setjmp, so the jump back on an
// error leaves nothing behind.
bool decodeReduced(const QByteArray &jpeg, int boxWidth, int boxHeight, bool whole, QImage &result)
{
    jpeg_decompress_struct info{};
    JpegErrorManager errors{};
    errors.endOfDataIsError = whole;
    info.err = escapingErrors(errors);
    JSAMPROW rows[kRowsPerRead] = {};
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = kDecoderMemoryLimit;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(jpeg.constData()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    // A header claiming more than a thumbnail ever needs is refused before the decoder sets
    // aside memory for it.
    if (info.image_width > JDIMENSION(kMaxPictureSide) || info.image_height > JDIMENSION(kMaxPictureSide)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.scale_num = 1;
    info.scale_denom = static_cast<unsigned int>(
        reducedDecodingScale(int(info.image_width), int(info.image_height), boxWidth, boxHeight));
    info.out_color_space = JCS_RGB;
    // A thumbnail wants speed over the last bit of accuracy: the fast integer transform and plain
    // chroma upsampling, which the decoder merges with the colour conversion.
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);
    result = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    if (result.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // As many rows per call as the decoder produces at once.
    uchar *const pixels = result.bits();
    const qsizetype stride = result.bytesPerLine();
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(kRowsPerRead, info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = pixels + qsizetype(first + i) * stride;
        jpeg_read_scanlines(&info, rows, count);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

int reducedDecodingScale(int width, int height, int boxWidth, int boxHeight)
{
    const double rw = double(width) / boxWidth;
    const double rh = double(height) / boxHeight;
    const double r = rh <= rw ? rh : rw;
    const long s = long(std::floor(r));
    if (s >= 8)
        return 8;
    if (s >= 4)
        return 4;
    if (s >= 2)
        return 2;
    return 1;
}

std::optional<QSize> fitSize(int boxWidth, int boxHeight, int width, int height)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    if (width <= boxWidth && height <= boxHeight)
        return QSize(width, height);
    const double a = double(width) / height;
    if (height < width) {
        QSize size(boxWidth, int(std::trunc(boxWidth / a)));
        if (size.height() > boxHeight)
            size = QSize(int(std::trunc(a * boxHeight)), boxHeight);
        return size;
    }
    QSize size(int(std::trunc(a * boxHeight)), boxHeight);
    if (size.width() > boxWidth)
        size = QSize(boxWidth, int(std::trunc(boxWidth / a)));
    return size;
}

namespace {

// Where one column of the target takes its two source pixels from, and how much of the second.
struct ColumnStep {
    int x0;
    int x1;
    float dx;
    float oneMinusDx;
};

// One target pixel from the four source pixels around it: each channel is the same float sum of
// products, in the same order, as worked out one channel at a time, so the pixels do not change.
// With SSE2 the three channels go through one register.
inline uchar *blendPixel(const uchar *row0, const uchar *row1, const ColumnStep &column, float dy, float oneMinusDy,
                         uchar *out)
{
    const float w00 = column.oneMinusDx * oneMinusDy;
    const float w10 = column.dx * oneMinusDy;
    const float w01 = column.oneMinusDx * dy;
    const float w11 = column.dx * dy;
#if defined(__SSE2__)
    const auto channels = [](const uchar *pixel) {
        // Put together in a register: a 3-byte copy through memory stalls the load after it.
        const int bytes = pixel[0] | pixel[1] << 8 | pixel[2] << 16;
        const __m128i zero = _mm_setzero_si128();
        const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero), zero);
        return _mm_cvtepi32_ps(wide);
    };
    __m128 value = _mm_mul_ps(channels(row0 + column.x0), _mm_set1_ps(w00));
    value = _mm_add_ps(value, _mm_mul_ps(channels(row0 + column.x1), _mm_set1_ps(w10)));
    value = _mm_add_ps(value, _mm_mul_ps(channels(row1 + column.x0), _mm_set1_ps(w01)));
    value = _mm_add_ps(value, _mm_mul_ps(channels(row1 + column.x1), _mm_set1_ps(w11)));
    // Converting rounds half to even; the two packs clamp to 0..255.
    const __m128i rounded = _mm_cvtps_epi32(value);
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(rounded, rounded), rounded);
    const int pixel = _mm_cvtsi128_si32(packed);
    out[0] = uchar(pixel);
    out[1] = uchar(pixel >> 8);
    out[2] = uchar(pixel >> 16);
    return out + 3;
#else
    for (int c = 0; c < 3; ++c) {
        const float value = row0[column.x0 + c] * w00 + row0[column.x1 + c] * w10 + row1[column.x0 + c] * w01
            + row1[column.x1 + c] * w11;
        // lrint rounds halves to even in the default rounding mode.
        *out++ = uchar(qBound(0, int(std::lrint(value)), 255));
    }
    return out;
#endif
}

#if defined(__SSE2__)
// The same sums as blendPixel for a column whose two source pixels lie side by side with at least
// two more bytes of the row after them: one 8-byte load per source row brings both pixels. The
// fourth lane of each pixel holds its neighbour's first channel; it is computed and written as a
// fourth byte, which the next pixel of the row overwrites, so this is never a row's last pixel.
inline uchar *blendNeighbours(const uchar *row0, const uchar *row1, const ColumnStep &column, __m128 dy,
                              __m128 oneMinusDy, uchar *out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(row0 + column.x0)), zero);
    const __m128i bottom =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(row1 + column.x0)), zero);
    const auto left = [&](__m128i words) { return _mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero)); };
    const auto right = [&](__m128i words) { return left(_mm_srli_si128(words, 6)); };
    const __m128 oneMinusDx = _mm_set1_ps(column.oneMinusDx);
    const __m128 dx = _mm_set1_ps(column.dx);
    __m128 value = _mm_mul_ps(left(top), _mm_mul_ps(oneMinusDx, oneMinusDy));
    value = _mm_add_ps(value, _mm_mul_ps(right(top), _mm_mul_ps(dx, oneMinusDy)));
    value = _mm_add_ps(value, _mm_mul_ps(left(bottom), _mm_mul_ps(oneMinusDx, dy)));
    value = _mm_add_ps(value, _mm_mul_ps(right(bottom), _mm_mul_ps(dx, dy)));
    const __m128i rounded = _mm_cvtps_epi32(value);
    const int pixel = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(rounded, rounded), rounded));
    std::memcpy(out, &pixel, sizeof pixel);
    return out + 3;
}
#endif

// The bilinear resample of an RGB888 source into newWidth x newHeight pixels starting at target,
// rows targetStride bytes apart. The column steps are worked out once instead of per pixel; every
// weight is the same float product as computed pixel by pixel, so the result is too.
void resampleInto(const QImage &rgb, int newWidth, int newHeight, uchar *target, qsizetype targetStride)
{
    const int sw = rgb.width();
    const int sh = rgb.height();
    const float fxs = float(newWidth) / float(sw - 1);
    const float fys = float(newHeight) / float(sh - 1);
    std::vector<ColumnStep> columns(static_cast<size_t>(newWidth));
    for (int x = 0; x < newWidth; ++x) {
        const float fx = float(x) / fxs;
        const int ix = int(fx);
        const float dx = fx - float(ix);
        columns[size_t(x)] = {qMin(ix, sw - 1) * 3, qMin(ix + 1, sw - 1) * 3, dx, 1.0f - dx};
    }
    // The columns read eight bytes at a time come first, since the source column only grows.
    size_t neighbourColumns = 0;
#if defined(__SSE2__)
    while (neighbourColumns + 1 < columns.size() && columns[neighbourColumns].x0 + 8 <= sw * 3)
        ++neighbourColumns;
#endif
    for (int y = 0; y < newHeight; ++y) {
        const float fy = float(y) / fys;
        const int iy = int(fy);
        const float dy = fy - float(iy);
        const float oneMinusDy = 1.0f - dy;
        const uchar *row0 = rgb.constScanLine(qMin(iy, sh - 1));
        const uchar *row1 = rgb.constScanLine(qMin(iy + 1, sh - 1));
        uchar *out = target + y * targetStride;
        size_t x = 0;
#if defined(__SSE2__)
        const __m128 dyLanes = _mm_set1_ps(dy);
        const __m128 oneMinusDyLanes = _mm_set1_ps(oneMinusDy);
        for (; x < neighbourColumns; ++x)
            out = blendNeighbours(row0, row1, columns[x], dyLanes, oneMinusDyLanes, out);
#endif
        for (; x < columns.size(); ++x)
            out = blendPixel(row0, row1, columns[x], dy, oneMinusDy, out);
    }
}

} // namespace

std::optional<QImage> bilinearResample(const QImage &source, int newWidth, int newHeight)
{
    if (source.width() < 2 || source.height() < 2 || newWidth <= 0 || newHeight <= 0)
        return std::nullopt;
    QImage target(newWidth, newHeight, QImage::Format_RGB888);
    resampleInto(source.convertToFormat(QImage::Format_RGB888), newWidth, newHeight, target.bits(),
                 target.bytesPerLine());
    return target;
}

std::optional<QImage> scalePictureIntoBox(const QByteArray &jpeg, int boxWidth, int boxHeight, QColor background,
                                          PictureEnd end)
{
    if (boxWidth <= 0 || boxHeight <= 0)
        return std::nullopt;
    QImage decoded;
    if (!decodeReduced(jpeg, boxWidth, boxHeight, end == PictureEnd::MustBeWhole, decoded))
        return std::nullopt;
    const int w = decoded.width();
    const int h = decoded.height();

    // The picture goes straight into the box's rows: a copy when it fits, else the resample.
    QImage result(boxWidth, boxHeight, QImage::Format_RGB888);
    if (result.isNull())
        return std::nullopt;
    if (boxWidth >= w && boxHeight >= h) {
        if (w < boxWidth || h < boxHeight)
            result.fill(background);
        const int left = (boxWidth - w) / 2;
        const int top = (boxHeight - h) / 2;
        uchar *const rows = result.bits();
        for (int y = 0; y < h; ++y)
            std::memcpy(rows + (top + y) * result.bytesPerLine() + left * 3, decoded.constScanLine(y), size_t(w) * 3);
        return result;
    }
    const std::optional<QSize> target = fitSize(boxWidth, boxHeight, w, h);
    if (!target || w < 2 || h < 2)
        return std::nullopt;
    if (*target != result.size())
        result.fill(background);
    const int left = (boxWidth - target->width()) / 2;
    const int top = (boxHeight - target->height()) / 2;
    resampleInto(decoded, target->width(), target->height(), result.bits() + top * result.bytesPerLine() + left * 3,
                 result.bytesPerLine());
    return result;
}

QByteArray encodeJpeg(const QImage &image, int quality)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct info{};
    JpegErrorManager errors{};
    info.err = escapingErrors(errors);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(errors.escape)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(rgb.width());
    info.image_height = JDIMENSION(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        auto *row = const_cast<unsigned char *>(rgb.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}
