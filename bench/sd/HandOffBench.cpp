// One synchronous hand-off: a worker raising DoProgress with a trivial handler
// while the UI thread runs its event loop, against a plain two-thread ping-pong
// over a mutex and a condition variable with the same number of round trips.
// Both sides notify after unlocking, so that a woken thread finds the mutex free.

#include "RatioReporter.h"
#include "SD.FMX.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

class ProgressRaiser : public TFMXStableDiffusion {
public:
    ProgressRaiser() : TFMXStableDiffusion(nullptr, true) {}
    using TFMXStableDiffusion::DoProgress;
};

void HandOff(benchmark::State& state)
{
    const auto roundTrips = int32_t(state.range(0));
    ProgressRaiser component;
    QEventLoop loop;
    int64_t handled = 0;
    component.SetOnProgress([&](TFMXStableDiffusion*, int32_t step, int32_t steps, float) {
        ++handled;
        if (step == steps)
            loop.quit();
    });
    for (auto _ : state) {
        std::thread worker([&] {
            for (int32_t step = 1; step <= roundTrips; ++step)
                component.DoProgress(step, roundTrips, 0.0f);
        });
        loop.exec();
        worker.join();
    }
    benchmark::DoNotOptimize(handled);
}

void PingPong(benchmark::State& state)
{
    const auto roundTrips = int32_t(state.range(0));
    std::mutex mutex;
    std::condition_variable changed;
    bool requested = false;
    int64_t handled = 0;
    for (auto _ : state) {
        std::thread worker([&] {
            for (int32_t step = 1; step <= roundTrips; ++step) {
                std::unique_lock lock(mutex);
                requested = true;
                lock.unlock();
                changed.notify_all();
                lock.lock();
                changed.wait(lock, [&] { return !requested; });
            }
        });
        for (int32_t step = 1; step <= roundTrips; ++step) {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return requested; });
            ++handled;
            requested = false;
            lock.unlock();
            changed.notify_all();
        }
        worker.join();
    }
    benchmark::DoNotOptimize(handled);
}

} // namespace

BENCHMARK(HandOff)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PingPong)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return runWithRatios(argc, argv, {{"HandOff/10000/real_time", "PingPong/10000/real_time"}});
}
