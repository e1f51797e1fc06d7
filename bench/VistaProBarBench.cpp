// Painting the download window's 433 x 17 progress bar, in normal and in marquee mode,
// against a stock QProgressBar of the same size rendered into an image.
#include "widgets/VistaProBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kFrames = 20000;

template <typename PaintOne>
double framesPerSecond(PaintOne paintOne)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kFrames; ++i)
        paintOne(i);
    return kFrames / (clock.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // All three painters draw into this one 433 x 17 image, so only the painting cost differs
    // between them.
    QImage target(433, 17, QImage::Format_RGB32);

    TVistaProBar bar;
    bar.resize(433, 17);
    bar.setAltMode(true);
    QProgressBar stock;
    stock.resize(433, 17);
    stock.setTextVisible(false);

    double normal = 0, marquee = 0, reference = 0;
    // Three rounds, keeping the best rate of each, to damp noise from other load on the machine.
    for (int round = 0; round < 3; ++round) {
        bar.setMarquee(false);
        normal = std::max(normal, framesPerSecond([&](int i) {
            // i % 101 cycles the position through 0 to 100.
            bar.setPosition(i % 101);
            QPainter painter(&target);
            bar.Draw(painter, 0, 0);
        }));
        bar.setMarquee(true);
        // With the timer stopped, the marquee moves only through the explicit TimerTick call, once
        // per paint, and not through the event loop.
        bar.FTimer->stop();
        marquee = std::max(marquee, framesPerSecond([&](int) {
            bar.TimerTick();
            QPainter painter(&target);
            bar.Draw(painter, 0, 0);
        }));
        reference = std::max(reference, framesPerSecond([&](int i) {
            stock.setValue(i % 101);
            stock.render(&target);
        }));
    }
    std::printf("glossy bar, normal: %.0f paints/s\n", normal);
    std::printf("glossy bar, marquee: %.0f paints/s\n", marquee);
    std::printf("QProgressBar: %.0f paints/s\n", reference);
    std::printf("ratio normal/stock %.2f, marquee/stock %.2f\n", normal / reference, marquee / reference);
    // The slower of the two modes decides the result against the stock bar.
    std::printf("RESULT vista_pro_bar_paint ratio=%.2f goal>=1.0\n", std::min(normal, marquee) / reference);
    return 0;
}
