#include "JobThread.h"

#include "SDError.h"
#include "SynchronousHandOff.h"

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

void JobThread::WaitUntilFinished() const
{
    if (InFinalEventHandler())
        return;
    ServeUIThreadCallsUntil([this] { return !FRunning; });
}

void JobThread::Join()
{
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

JobThread::FinalEventHandling::FinalEventHandling(const JobThread& job)
    : FState(job.FOwner), FEnclosing(FState->finalEventThread.exchange(std::this_thread::get_id()))
{
}

JobThread::FinalEventHandling::~FinalEventHandling()
{
    FState->finalEventThread = FEnclosing;
}

std::shared_ptr<const std::atomic<bool>> JobThread::OwnerGone() const
{
    return {FOwner, &FOwner->gone};
}
