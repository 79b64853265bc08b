// Raising the component's events on the UI thread.

#include "SD.FMX.h"
#include "SynchronousHandOff.h"

#include <tuple>

namespace {

// The handler is tested on the raising thread, so an event without handler
// costs no hand-off, and read again on the UI thread, where it is copied
// before the call so that a handler may replace or remove itself. The
// arguments are copied there too: a handler that frees the component lets the
// raising thread go on (see JobThread::Join) while it still runs. A handler
// runs marked as one of the job's final event (`finalEvent`) or of another.
template <typename Handler, typename... Args>
void Raise(TFMXStableDiffusion* sender, const JobThread& job, bool finalEvent, const Handler& field,
           const Args&... args)
{
    if (!field || job.EventsMuted())
        return;
    RunOnUIThread([&] {
        const Handler handler = field;
        if (!handler || job.EventsMuted())
            return;
        const std::tuple<TFMXStableDiffusion*, Args...> arguments(sender, args...);
        const JobThread::EventHandling handling(job, finalEvent);
        std::apply(handler, arguments);
    });
}

} // namespace

void TFMXStableDiffusion::DoLog(const QString& text) { Raise(this, FJob, false, FOnLog, text); }

void TFMXStableDiffusion::DoProgress(int32_t step, int32_t steps, float time)
{
    Raise(this, FJob, false, FOnProgress, step, steps, time);
}

void TFMXStableDiffusion::DoComplete(const QList<QImage>& outputs) { Raise(this, FJob, true, FOnComplete, outputs); }

void TFMXStableDiffusion::DoError(const QString& text) { Raise(this, FJob, true, FOnError, text); }

void TFMXStableDiffusion::DoSvg(const QString& document) { Raise(this, FJob, false, FOnSvg, document); }
