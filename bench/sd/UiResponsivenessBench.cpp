// The longest gap between two turns of the UI thread's event loop while the
// generator component makes icons with the nano engine, against one 60 Hz
// frame. The first generation also opens the engine context, which loads the
// model. For scale, the same figure for an idle loop of the same length.

#include "NanoGenerations.h"

#include "LoopGapMeter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

void Report(const char* what, double longestMs)
{
    std::printf("  %-46s longest gap %8.2f ms = %6.3f frames\n", what, longestMs, longestMs / FrameMs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int laterRuns = argc > 1 ? std::stoi(argv[1]) : 20;
    NanoGenerations generations;
    LoopGapMeter meter;

    QElapsedTimer took;
    meter.Restart();
    took.start();
    generations.Run(1);
    const double firstMs = meter.LongestMs();
    const qint64 firstTook = took.elapsed();

    meter.Restart();
    took.start();
    for (int run = 2; run <= laterRuns + 1; ++run)
        generations.Run(run);
    const double laterMs = meter.LongestMs();
    const qint64 laterTook = took.elapsed();

    QEventLoop idle;
    QTimer::singleShot(int(laterTook), &idle, &QEventLoop::quit);
    meter.Restart();
    idle.exec();
    const double idleMs = meter.LongestMs();

    std::printf("UI event loop during generations, against one 60 Hz frame (%.2f ms):\n", FrameMs);
    Report(("first generation, model loading included (" + std::to_string(firstTook) + " ms)").c_str(),
           firstMs);
    Report(("next " + std::to_string(laterRuns) + " generations (" + std::to_string(laterTook) + " ms)").c_str(),
           laterMs);
    Report("idle loop for as long (reference)", idleMs);
    return 0;
}
