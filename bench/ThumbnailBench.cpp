// Fitting 1280 x 720 and 1920 x 1080 JPEG thumbnails into the 80 x 45 and 320 x 180 boxes:
// reduced-size decoding plus the bilinear step, against a full QImage load and a smooth scale.
#include "Median.h"
#include "SecondsFor.h"

#include "history/Thumbnail.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// A gradient plus 200 coloured rectangles gives the decoder varied detail rather than a flat
// picture. Positions wrap by modulo: i = 1 on 1280 x 720 lands at (97, 53).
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
    // The painter has to end before the image is encoded, otherwise it is still painting on it.
    painter.end();
    return encodeJpeg(image, 85);
}

// Processor time summed over every thread of the process. For example, tv_sec 2 and tv_nsec
// 500000000 give 2.5 s.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the QGuiApplication is constructed, or the platform choice is not picked
    // up.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QByteArray pictures[] = {photoLikeJpeg(1280, 720), photoLikeJpeg(1920, 1080)};
    const QSize boxes[] = {QSize(80, 45), QSize(320, 180)};
    constexpr int kRepeats = 40;
    constexpr int kRounds = 5;
    std::vector<double> ours, reference, ratios, cpuRatios;
    // In each round both methods run back to back on every picture and box pair, so a change in
    // machine load affects both sides alike.
    for (int round = 0; round < kRounds; ++round) {
        double oursRound = 0, referenceRound = 0, oursCpu = 0, referenceCpu = 0;
        for (const QByteArray &jpeg : pictures) {
            for (const QSize &box : boxes) {
                double cpu = processCpuSeconds();
                oursRound += secondsFor(kRepeats, [&] { scalePictureIntoBox(jpeg, box.width(), box.height(), Qt::black); });
                oursCpu += processCpuSeconds() - cpu;
                cpu = processCpuSeconds();
                referenceRound += secondsFor(kRepeats, [&] {
                    QImage full = QImage::fromData(jpeg, "JPEG");
                    QImage fitted = full.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                    Q_UNUSED(fitted);
                });
                referenceCpu += processCpuSeconds() - cpu;
            }
        }
        ours.push_back(oursRound);
        reference.push_back(referenceRound);
        // Above 1 means ours is faster; a reference time of 0.8 s against 0.2 s gives 4.0.
        ratios.push_back(referenceRound / oursRound);
        cpuRatios.push_back(referenceCpu / oursCpu);
    }
    // 2 pictures x 2 boxes x 40 repeats = 160 pictures per round. A median round of 0.32 s prints
    // 0.32 * 1000 / 160 = 2.00 ms.
    const int pictureCount = 4 * kRepeats;
    std::printf("scale picture into box: %.2f ms per picture (median of %d rounds)\n",
                median(ours) * 1000 / pictureCount, kRounds);
    std::printf("QImage load + smooth scaled: %.2f ms per picture (median of %d rounds)\n",
                median(reference) * 1000 / pictureCount, kRounds);
    // Qt converts and scales large pictures on several threads; the processor time of all of them
    // shows the work apart from how busy the machine is.
    std::printf("info: processor time (all threads) ratio %.2f\n", median(cpuRatios));
    // The median of the per-round ratios, not the ratio of the medians. The goal is only printed
    // here, not checked.
    std::printf("RESULT thumbnail_scale ratio=%.2f goal>=3.5\n", median(ratios));
    return 0;
}
