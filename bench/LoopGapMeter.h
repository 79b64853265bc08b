#ifndef VANTOREL_LOOP_GAP_METER_H
#define VANTOREL_LOOP_GAP_METER_H

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

// One 60 Hz frame, the longest gap a loop may show without a visible stall.
inline constexpr double FrameMs = 1000.0 / 60.0;

// The longest gap between two turns of the thread's event loop: a
// zero-interval timer fires once per turn of whatever loop runs on the thread.
class LoopGapMeter {
public:
    LoopGapMeter()
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const qint64 now = FClock.nsecsElapsed();
            FLongestNs = std::max(FLongestNs, now - FLastNs);
            FLastNs = now;
        });
        FTimer.start(0);
    }

    // Longest gap since the last Restart, in milliseconds.
    double LongestMs() const { return FLongestNs / 1e6; }
    void Restart()
    {
        FClock.start();
        FLastNs = 0;
        FLongestNs = 0;
    }

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLastNs = 0;
    qint64 FLongestNs = 0;
};

#endif
