// Fitting 1280 x 720 and 1920 x 1080 JPEG thumbnails into the 80 x 45 and 320 x 180 boxes:
// reduced-size decoding plus the bilinear step, against a full QImage load and a smooth scale.
#include "SecondsFor.h"

#include "history/Thumbnail.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

namespace {

QByteArray photoLikeJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(220, 180, 60));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 200; ++i)
        painter.fillRect((i * 97) % width, (i * 53) % height, 40, 30, QColor((i * 37) % 256, (i * 91) % 256, (i * 13) % 256));
    painter.end();
    return encodeJpeg(image, 85);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QByteArray pictures[] = {photoLikeJpeg(1280, 720), photoLikeJpeg(1920, 1080)};
    const QSize boxes[] = {QSize(80, 45), QSize(320, 180)};
    constexpr int kRounds = 40;
    double ours = 0, reference = 0;
    for (int round = 0; round < 3; ++round) {
        double oursRound = 0, referenceRound = 0;
        for (const QByteArray &jpeg : pictures) {
            for (const QSize &box : boxes) {
                oursRound += secondsFor(kRounds, [&] { scalePictureIntoBox(jpeg, box.width(), box.height(), Qt::black); });
                referenceRound += secondsFor(kRounds, [&] {
                    QImage full = QImage::fromData(jpeg, "JPEG");
                    QImage fitted = full.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    Q_UNUSED(fitted);
                });
            }
        }
        ours = round == 0 ? oursRound : std::min(ours, oursRound);
        reference = round == 0 ? referenceRound : std::min(reference, referenceRound);
    }
    const int pictureCount = 4 * kRounds;
    std::printf("scale picture into box: %.2f ms per picture\n", ours * 1000 / pictureCount);
    std::printf("QImage load + smooth scaled: %.2f ms per picture\n", reference * 1000 / pictureCount);
    std::printf("RESULT thumbnail_scale ratio=%.2f goal>=3.0\n", reference / ours);
    return 0;
}
