#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

#include <optional>

// No thumbnail needs a larger picture; one whose header claims more is refused before decoding.
inline constexpr int kMaxPictureSide = 8192;

// Fits a JPEG picture into a box of exactly W x H pixels on a background colour, never
// enlarging it: the decoder's reduced-size decoding (1/2, 1/4, 1/8) does most of the
// shrinking, a bilinear resample the rest. nullopt when the picture cannot be decoded or drawn,
// or is wider or higher than kMaxPictureSide; callers treat that as a missing thumbnail.
// MustBeWhole refuses a picture cut short (libjpeg decodes a truncated file as grey without an
// error): a fetched picture is checked and fitted in one decoding.
enum class PictureEnd { MayBeCut, MustBeWhole };
std::optional<QImage> scalePictureIntoBox(const QByteArray &jpeg, int boxWidth, int boxHeight, QColor background,
                                          PictureEnd end = PictureEnd::MayBeCut);

// The largest size of the picture's aspect ratio within the box; nullopt for an empty picture.
std::optional<QSize> fitSize(int boxWidth, int boxHeight, int width, int height);

// Bilinear resample with 32-bit float factors and weights, rounded half to even. Needs a source
// at least 2 pixels wide and high.
std::optional<QImage> bilinearResample(const QImage &source, int newWidth, int newHeight);

// The reduced-size decoding's denominator for a picture w x h going into the box: 1, 2, 4 or 8.
int reducedDecodingScale(int width, int height, int boxWidth, int boxHeight);

QByteArray encodeJpeg(const QImage &image, int quality = 90);
