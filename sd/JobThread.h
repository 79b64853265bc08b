#ifndef VANTOREL_JOB_THREAD_H
#define VANTOREL_JOB_THREAD_H

#include "SynchronousHandOff.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// What the workers share with their owner, and keep once it is gone.
struct JobOwnerState {
    std::atomic<bool> gone{false};
    // The threads running a handler of a job's final event, and of any other event, if any.
    std::atomic<std::thread::id> finalEventThread{};
    std::atomic<std::thread::id> otherEventThread{};
    // The hand-off that runs the other event's handler, for otherEventThread.
    std::atomic<UIThreadCall> otherEventCall{nullptr};
    // Set when the owner is destroyed from a handler of an event that does not end the job.
    std::atomic<bool> eventsMuted{false};
};

// The worker thread of a component's job, owned by the component: one job at
// a time, and no worker outlives its owner.
//
// A job counts as running from Start until its body calls Finished, which it
// does once it no longer touches its owner's state (before its last event, so
// that the event's handler may start the next job). A worker still finishing
// is joined by the next worker before that one's body runs, and by Join.
class JobThread {
public:
    JobThread();
    ~JobThread();
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    // Throws SDError "A job is already running" while one runs.
    void Start(std::function<void()> body);
    // Called by the body on its worker thread.
    void Finished();
    // Waits until the running job has finished; on the UI thread it runs the
    // calls that the worker hands off meanwhile. Returns at once inside the
    // handler of the job's final event, after which the job uses no engine.
    // Throws SDError inside the handler of any other event of a running job,
    // whose worker waits for that handler.
    void WaitUntilFinished() const;
    // Waits until the worker thread has ended, serving hand-offs the same way;
    // inside the handler of the job's final event it lets the worker go. Inside
    // the handler of another event it lets the worker go on with its events
    // muted, then waits for it: the owner is being destroyed there.
    void Join();

    // Marks, for its lifetime, that the calling thread runs the handler of an
    // event of the job: its final event (OnError or OnComplete) or another one.
    class EventHandling {
    public:
        EventHandling(const JobThread& job, bool finalEvent);
        ~EventHandling();
        EventHandling(const EventHandling&) = delete;
        EventHandling& operator=(const EventHandling&) = delete;

    private:
        std::atomic<std::thread::id>& Marker() const;

        std::shared_ptr<JobOwnerState> FState;
        bool FFinalEvent;
        std::thread::id FEnclosing;
        UIThreadCall FEnclosingCall;
    };

    // True once the owner has been destroyed from a final event's handler.
    std::shared_ptr<const std::atomic<bool>> OwnerGone() const;
    // True once the owner is being destroyed from another event's handler:
    // the job raises no more events.
    bool EventsMuted() const;

private:
    bool InFinalEventHandler() const;
    bool InOtherEventHandler() const;

    std::atomic<bool> FRunning{false};
    std::thread FWorker;
    std::shared_ptr<std::atomic<bool>> FWorkerEnded;
    std::shared_ptr<JobOwnerState> FOwner;
};

#endif
