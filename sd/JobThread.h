#ifndef VANTOREL_JOB_THREAD_H
#define VANTOREL_JOB_THREAD_H

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// The worker thread of a component's job, owned by the component: one job at
// a time, and no worker outlives its owner.
//
// A job counts as running from Start until its body calls Finished, which it
// does once it no longer touches its owner's state (before its last event, so
// that the event's handler may start the next job). A worker still finishing
// is joined by the next worker before that one's body runs, and by Join.
class JobThread {
public:
    JobThread() = default;
    ~JobThread();
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    // Throws SDError "A job is already running" while one runs.
    void Start(std::function<void()> body);
    // Called by the body on its worker thread.
    void Finished();
    // Waits until the running job has finished; on the UI thread it runs the
    // calls that the worker hands off meanwhile.
    void WaitUntilFinished() const;
    // Waits until the worker thread has ended, serving hand-offs the same way.
    void Join();

private:
    std::atomic<bool> FRunning{false};
    std::thread FWorker;
    std::shared_ptr<std::atomic<bool>> FWorkerEnded;
};

#endif
