// The synchronous hand-off to the UI thread. Lifetime rules:
//
// - A queued call is owned by the thread that handed it off: the call and its
//   record live on that thread's stack, and the queue holds only a pointer,
//   taken out by the UI thread before the call runs.
// - A waiter is woken only when its call has run on the UI thread, whether it
//   returned or threw, when the running call let it go, or when it was taken
//   back because it could not be posted.
// - The UI side lives as long as the application object. When the application
//   object goes away, every call still queued runs on the UI thread before it
//   is gone, so no waiter is left behind; later calls from other threads fail
//   at once instead of running on the calling thread.
// - The queue itself is never destroyed: a thread still handing off at
//   process exit finds its lock and condition variables intact.

#include "SynchronousHandOff.h"

#include "SDError.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QObject>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace {

struct PendingCall {
    const std::function<void()>* call;
    std::exception_ptr error;
    bool done = false;
};

class UIThreadWaker;

// Everything the threads share lives here, under the standard mutex; Qt only
// carries a data-free wake-up to the UI thread.
struct HandOffQueue {
    std::mutex mutex;
    std::condition_variable ran;     // a queued call has run
    std::condition_variable changed; // a call was queued, or a server's condition may hold
    std::deque<PendingCall*> pending;
    UIThreadWaker* waker = nullptr; // null before the application object and after it
    std::thread::id uiThread;       // unset until the first application object
};

HandOffQueue& handOff()
{
    static auto* queue = new HandOffQueue;
    return *queue;
}

// The calls running on this thread, innermost first. `waiting` is the queued
// call whose thread still waits, or null for a call made on this thread or
// one whose thread was let go.
struct RunningCall {
    PendingCall* waiting;
    RunningCall* enclosing;
};

thread_local RunningCall* innermostCall = nullptr;

class CallRunning {
public:
    explicit CallRunning(PendingCall* waiting) : FCall{waiting, innermostCall} { innermostCall = &FCall; }
    ~CallRunning() { innermostCall = FCall.enclosing; }
    CallRunning(const CallRunning&) = delete;
    CallRunning& operator=(const CallRunning&) = delete;

    // Null once the waiting thread was let go; read and written under the queue's mutex.
    PendingCall* Waiting() const { return FCall.waiting; }

private:
    RunningCall FCall;
};

// Wakes the thread waiting for `call`. Called with the queue's mutex held.
void Finish(PendingCall& call, std::exception_ptr error)
{
    call.error = std::move(error);
    call.done = true;
    handOff().ran.notify_all();
    handOff().changed.notify_all();
}

// Runs the queued calls on the UI thread until the queue is empty. Takes and
// returns with `lock` held.
void RunQueuedCalls(std::unique_lock<std::mutex>& lock)
{
    HandOffQueue& queue = handOff();
    while (!queue.pending.empty()) {
        PendingCall* next = queue.pending.front();
        queue.pending.pop_front();
        const CallRunning running(next);
        lock.unlock();
        std::exception_ptr error;
        try {
            (*next->call)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        if (PendingCall* waiting = running.Waiting())
            Finish(*waiting, std::move(error));
    }
}

// Lives on the UI thread as a child of the application object. A queued call
// of drain() posted to it wakes whichever event loop the UI thread is running.
class UIThreadWaker : public QObject {
    Q_OBJECT

public:
    explicit UIThreadWaker(QObject* application) : QObject(application)
    {
        std::lock_guard lock(handOff().mutex);
        handOff().waker = this;
        handOff().uiThread = std::this_thread::get_id();
    }
    ~UIThreadWaker() override
    {
        std::unique_lock lock(handOff().mutex);
        handOff().waker = nullptr;
        RunQueuedCalls(lock);
    }

    Q_INVOKABLE void drain()
    {
        std::unique_lock lock(handOff().mutex);
        RunQueuedCalls(lock);
    }

    static const QMetaMethod& drainMethod()
    {
        static const QMetaMethod method =
            staticMetaObject.method(staticMetaObject.indexOfMethod("drain()"));
        return method;
    }
};

void createWaker()
{
    new UIThreadWaker(QCoreApplication::instance());
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(createWaker)

void RunOnUIThread(const std::function<void()>& call)
{
    HandOffQueue& queue = handOff();
    std::unique_lock lock(queue.mutex);
    if (queue.uiThread == std::thread::id() || std::this_thread::get_id() == queue.uiThread) {
        lock.unlock();
        const CallRunning running(nullptr);
        call();
        return;
    }
    if (!queue.waker)
        throw SDError(QStringLiteral("The application has ended; the UI thread can not run the call"));
    PendingCall pending{&call, nullptr, false};
    queue.pending.push_back(&pending);
    // Posted with the mutex held: the UI thread takes the mutex before it runs
    // the call, so whatever Qt allocates here is ordered before its release there.
    if (!UIThreadWaker::drainMethod().invoke(queue.waker, Qt::QueuedConnection)) {
        queue.pending.erase(std::find(queue.pending.begin(), queue.pending.end(), &pending));
        throw SDError(QStringLiteral("The call could not be posted to the UI thread"));
    }
    queue.changed.notify_all();
    queue.ran.wait(lock, [&pending] { return pending.done; });
    if (pending.error)
        std::rethrow_exception(pending.error);
}

UIThreadCall CurrentUIThreadCall()
{
    return innermostCall;
}

bool ReleaseWaitingCaller(UIThreadCall call)
{
    std::lock_guard lock(handOff().mutex);
    RunningCall* running = innermostCall;
    while (running && running != call)
        running = running->enclosing;
    if (!running || !running->waiting)
        return false;
    Finish(*running->waiting, nullptr);
    running->waiting = nullptr;
    return true;
}

void ServeUIThreadCallsUntil(const std::function<bool()>& done)
{
    HandOffQueue& queue = handOff();
    std::unique_lock lock(queue.mutex);
    const bool onUIThread = std::this_thread::get_id() == queue.uiThread;
    for (;;) {
        if (onUIThread)
            RunQueuedCalls(lock);
        if (done())
            return;
        queue.changed.wait(lock);
    }
}

void WakeUIThreadCallServers()
{
    HandOffQueue& queue = handOff();
    // Taking the lock orders the change before a server's next test of `done`.
    std::lock_guard lock(queue.mutex);
    queue.changed.notify_all();
}

std::size_t PendingUIThreadCalls()
{
    std::lock_guard lock(handOff().mutex);
    return handOff().pending.size();
}

#include "SynchronousHandOff.moc"
