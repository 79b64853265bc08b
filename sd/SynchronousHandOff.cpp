#include "SynchronousHandOff.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QObject>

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
    std::condition_variable ran;
    std::deque<PendingCall*> pending;
    UIThreadWaker* waker = nullptr;
    std::thread::id uiThread;
} handOff;

// Lives on the UI thread as a child of the application object. A queued call
// of drain() posted to it wakes whichever event loop the UI thread is running.
class UIThreadWaker : public QObject {
    Q_OBJECT

public:
    explicit UIThreadWaker(QObject* application) : QObject(application)
    {
        std::lock_guard lock(handOff.mutex);
        handOff.waker = this;
        handOff.uiThread = std::this_thread::get_id();
    }
    ~UIThreadWaker() override
    {
        std::lock_guard lock(handOff.mutex);
        handOff.waker = nullptr;
        handOff.uiThread = {};
    }

    Q_INVOKABLE void drain()
    {
        std::unique_lock lock(handOff.mutex);
        while (!handOff.pending.empty()) {
            PendingCall* next = handOff.pending.front();
            handOff.pending.pop_front();
            lock.unlock();
            try {
                (*next->call)();
            } catch (...) {
                next->error = std::current_exception();
            }
            lock.lock();
            next->done = true;
            // Woken after the unlock, the waiter need not wait for the mutex again.
            lock.unlock();
            handOff.ran.notify_all();
            lock.lock();
        }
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
    std::unique_lock lock(handOff.mutex);
    if (!handOff.waker || std::this_thread::get_id() == handOff.uiThread) {
        lock.unlock();
        call();
        return;
    }
    PendingCall pending{&call, nullptr, false};
    handOff.pending.push_back(&pending);
    // Posted with the mutex held: the UI thread takes the mutex before it runs
    // the call, so whatever Qt allocates here is ordered before its release there.
    UIThreadWaker::drainMethod().invoke(handOff.waker, Qt::QueuedConnection);
    handOff.ran.wait(lock, [&pending] { return pending.done; });
    if (pending.error)
        std::rethrow_exception(pending.error);
}

std::size_t PendingUIThreadCalls()
{
    std::lock_guard lock(handOff.mutex);
    return handOff.pending.size();
}

#include "SynchronousHandOff.moc"
