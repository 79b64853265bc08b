// 1,000 generations in one process through the generator component with the
// nano engine. Prints resident memory after run 50 and after the last run,
// the thread count before the first run, while the context is open, and after
// deactivation, and the hand-offs left pending. Exit status 1 when memory grew
// more than 5% after run 50, the thread count did not return to its start
// value, or a hand-off was left pending.

#include "NanoGenerations.h"
#include "SynchronousHandOff.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// A "Name:  value kB"-style field of /proc/self/status.
long StatusField(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name + ":", 0) == 0)
            return std::stol(line.substr(name.size() + 1));
    return -1;
}

// The last job's worker may still be on its way out after its OnComplete has run.
long SettledThreadCount(long expected)
{
    QElapsedTimer waited;
    waited.start();
    long threads = StatusField("Threads");
    while (threads != expected && waited.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
        threads = StatusField("Threads");
    }
    return threads;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::stoi(argv[1]) : 1000;
    constexpr int settleRuns = 50;

    NanoGenerations generations;
    const long startThreads = StatusField("Threads");
    long rssAfterSettle = 0;
    long mostThreadsOpen = 0;
    QElapsedTimer clock;
    clock.start();
    for (int run = 1; run <= runs; ++run) {
        generations.Run(run);
        if (run == settleRuns)
            rssAfterSettle = StatusField("VmRSS");
        if (run % 100 == 0)
            std::printf("run %4d: resident %ld kB, %ld threads, %.1f s\n", run, StatusField("VmRSS"),
                        StatusField("Threads"), clock.elapsed() / 1000.0);
        mostThreadsOpen = std::max(mostThreadsOpen, StatusField("Threads"));
    }
    const long rssAtEnd = StatusField("VmRSS");
    generations.Component().SetActive(false);
    const long endThreads = SettledThreadCount(startThreads);
    const std::size_t pending = PendingUIThreadCalls();

    const double growth = rssAfterSettle > 0 ? double(rssAtEnd) / double(rssAfterSettle) : 0.0;
    std::printf("\n%d generations in %.1f s (%.0f ms each)\n", runs, clock.elapsed() / 1000.0,
                double(clock.elapsed()) / runs);
    std::printf("resident memory: after run %d %ld kB, after run %d %ld kB, ratio %.3f (limit 1.050)\n",
                settleRuns, rssAfterSettle, runs, rssAtEnd, growth);
    std::printf("threads: at start %ld, most with the context open %ld, after deactivation %ld\n", startThreads,
                mostThreadsOpen, endThreads);
    std::printf("hand-offs pending: %zu\n", pending);
    const bool ok = growth > 0.0 && growth <= 1.05 && endThreads == startThreads && pending == 0;
    std::printf("%s\n", ok ? "soak passed" : "soak FAILED");
    return ok ? 0 : 1;
}
