#pragma once

#include <QElapsedTimer>

// Wall-clock seconds that a number of rounds of the work take.
template <typename Work>
double secondsFor(int rounds, Work work)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < rounds; ++i)
        work();
    return clock.nsecsElapsed() / 1e9;
}
