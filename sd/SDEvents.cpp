// Raising the component's events on the UI thread.

#include "SD.FMX.h"
#include "SynchronousHandOff.h"

// Each handler is tested on the raising thread, so an event without handler
// costs no hand-off, and read again on the UI thread, where it is copied
// before the call so that a handler may replace or remove itself.

void TFMXStableDiffusion::DoLog(const QString& text)
{
    if (!FOnLog)
        return;
    RunOnUIThread([this, &text] {
        if (const TSDOnLogEvent handler = FOnLog)
            handler(this, text);
    });
}

void TFMXStableDiffusion::DoProgress(int32_t step, int32_t steps, float time)
{
    if (!FOnProgress)
        return;
    RunOnUIThread([this, step, steps, time] {
        if (const TSDOnProgressEvent handler = FOnProgress)
            handler(this, step, steps, time);
    });
}

void TFMXStableDiffusion::DoComplete(const QList<QImage>& outputs)
{
    if (!FOnComplete)
        return;
    RunOnUIThread([this, &outputs] {
        if (const TSDOnCompleteEvent handler = FOnComplete)
            handler(this, outputs);
    });
}

void TFMXStableDiffusion::DoError(const QString& text)
{
    if (!FOnError)
        return;
    RunOnUIThread([this, &text] {
        if (const TSDOnErrorEvent handler = FOnError)
            handler(this, text);
    });
}
