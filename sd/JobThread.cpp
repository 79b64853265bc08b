#include "JobThread.h"

#include "SDError.h"
#include "SynchronousHandOff.h"

#include <QtGlobal>

JobThread::JobThread() : FOwner(std::make_shared<JobOwnerState>()) {}

JobThread::~JobThread()
{
    Join();
}

void JobThread::Start(std::function<void()> body)
{
    if (FRunning)
        throw SDError(QStringLiteral("A job is already running"));
    // The previous worker may still be delivering its last event, whose handler
    // may be what starts this job; so the new worker joins it, not this thread.
    auto previous = std::make_shared<std::thread>(std::move(FWorker));
    auto ended = std::make_shared<std::atomic<bool>>(false);
    FRunning = true;
    try {
        FWorker = std::thread([previous, body = std::move(body), ended, owner = FOwner] {
            if (previous->joinable())
                previous->join();
            if (!owner->gone)
                body();
            *ended = true;
            WakeUIThreadCallServers();
        });
    } catch (...) {
        FWorker = std::move(*previous);
        FRunning = false;
        throw;
    }
    FWorkerEnded = std::move(ended);
}

void JobThread::Finished()
{
    FRunning = false;
    WakeUIThreadCallServers();
}

bool JobThread::InFinalEventHandler() const
{
    return FOwner->finalEventThread == std::this_thread::get_id();
}

bool JobThread::InOtherEventHandler() const
{
    return FOwner->otherEventThread == std::this_thread::get_id();
}

void JobThread::WaitUntilFinished() const
{
    if (InFinalEventHandler())
        return;
    if (FRunning && InOtherEventHandler())
        throw SDError(QStringLiteral("The component can not be deactivated from OnLog, OnProgress or OnSvg while "
                                     "its job runs"));
    ServeUIThreadCallsUntil([this] { return !FRunning; });
}

void JobThread::Join()
{
    if (InOtherEventHandler() && !FOwner->eventsMuted.exchange(true)) {
        // The worker waits for this very handler. It goes on without raising
        // events, and is waited for below. A handler that the raising thread
        // runs itself is inside an engine call that cannot end before the
        // owner does.
        if (!ReleaseWaitingCaller(FOwner->otherEventCall))
            qFatal("A TFMXStableDiffusion was destroyed from its OnLog or OnProgress handler inside an engine call "
                   "on the same thread");
    }
    if (!FWorker.joinable())
        return;
    if (InFinalEventHandler()) {
        // The worker waits for this very handler, so it cannot be waited for.
        FOwner->gone = true;
        FWorker.detach();
        return;
    }
    ServeUIThreadCallsUntil([ended = FWorkerEnded] { return ended->load(); });
    FWorker.join();
}

JobThread::EventHandling::EventHandling(const JobThread& job, bool finalEvent)
    : FState(job.FOwner)
    , FFinalEvent(finalEvent)
    , FEnclosingCall(finalEvent ? nullptr : FState->otherEventCall.exchange(CurrentUIThreadCall()))
{
    FEnclosing = Marker().exchange(std::this_thread::get_id());
}

JobThread::EventHandling::~EventHandling()
{
    Marker() = FEnclosing;
    if (!FFinalEvent)
        FState->otherEventCall = FEnclosingCall;
}

std::atomic<std::thread::id>& JobThread::EventHandling::Marker() const
{
    return FFinalEvent ? FState->finalEventThread : FState->otherEventThread;
}

bool JobThread::EventsMuted() const
{
    return FOwner->eventsMuted;
}

std::shared_ptr<const std::atomic<bool>> JobThread::OwnerGone() const
{
    return {FOwner, &FOwner->gone};
}
