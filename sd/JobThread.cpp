#include "JobThread.h"

#include "SDError.h"
#include "SynchronousHandOff.h"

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
        FWorker = std::thread([previous, body = std::move(body), ended] {
            if (previous->joinable())
                previous->join();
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

void JobThread::WaitUntilFinished() const
{
    ServeUIThreadCallsUntil([this] { return !FRunning; });
}

void JobThread::Join()
{
    if (!FWorker.joinable())
        return;
    ServeUIThreadCallsUntil([ended = FWorkerEnded] { return ended->load(); });
    FWorker.join();
}
