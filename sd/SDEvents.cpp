// Raising the component's events on the UI thread.

#include "SD.FMX.h"
#include "SynchronousHandOff.h"

#include <optional>

namespace {

// The handler is tested on the raising thread, so an event without handler
// costs no hand-off, and read again on the UI thread, where it is copied
// before the call so that a handler may replace or remove itself. The
// arguments are taken by reference: the raising thread waits until the call ran.
// The handler of a job's final event runs marked as such (`finalEventOf`), so
// that it may free the component.
template <typename Handler, typename... Args>
void Raise(TFMXStableDiffusion* sender, const JobThread* finalEventOf, const Handler& field, const Args&... args)
{
    if (!field)
        return;
    RunOnUIThread([&] {
        if (const Handler handler = field) {
            std::optional<JobThread::FinalEventHandling> handling;
            if (finalEventOf)
                handling.emplace(*finalEventOf);
            handler(sender, args...);
        }
    });
}

} // namespace

void TFMXStableDiffusion::DoLog(const QString& text) { Raise(this, nullptr, FOnLog, text); }

void TFMXStableDiffusion::DoProgress(int32_t step, int32_t steps, float time)
{
    Raise(this, nullptr, FOnProgress, step, steps, time);
}

void TFMXStableDiffusion::DoComplete(const QList<QImage>& outputs) { Raise(this, &FJob, FOnComplete, outputs); }

void TFMXStableDiffusion::DoError(const QString& text) { Raise(this, &FJob, FOnError, text); }

void TFMXStableDiffusion::DoSvg(const QString& document) { Raise(this, nullptr, FOnSvg, document); }
