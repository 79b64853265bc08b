// The synchronous hand-off to the UI thread.

#include "SDTestSupport.h"
#include "SynchronousHandOff.h"

#include "SDError.h"

#include <mutex>

namespace {

// Starts a thread that hands `call` to the UI thread, and joins it when destroyed.
class HandingThread {
public:
    // Members are built in declaration order, so returned and rethrown exist before the thread,
    // declared last, starts using them.
    explicit HandingThread(std::function<void()> call)
        : thread([this, call = std::move(call)] {
              try {
                  // An SDError thrown by the call comes back out of RunOnUIThread on this thread;
                  // its message is kept for the test.
                  RunOnUIThread(call);
              } catch (const SDError& error) {
                  rethrown = error.message();
              }
              // Stored after rethrown, so a reader that sees returned true also sees the message.
              returned = true;
          })
    {
    }
    // Joining waits until the UI loop has run the call; the test must pump before this runs.
    ~HandingThread() { thread.join(); }

    std::atomic<bool> returned{false};
    QString rethrown; // read after `returned`
    std::thread thread;
};

void waitUntilPending(size_t count)
{
    // Polls without servicing the queue, so the queued calls stay pending while the test checks
    // them.
    ASSERT_TRUE(WaitWithoutEventLoopUntil([count] { return PendingUIThreadCalls() >= count; }))
        << "fewer than " << count << " calls were queued";
}

} // namespace

TEST(HandOffTest, OnTheUIThreadRunsAtOnce)
{
    bool ran = false;
    // On the UI thread the call runs inline, and an error propagates directly to the caller.
    RunOnUIThread([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_THROW(RunOnUIThread([] { throw SDError(QStringLiteral("inline")); }), SDError);
}

TEST(HandOffTest, AWorkerWaitsUntilTheUIThreadRanTheCallAndGetsItsError)
{
    std::thread::id ranOn;
    HandingThread worker([&] {
        ranOn = std::this_thread::get_id();
        throw SDError(QStringLiteral("from the handler"));
    });
    waitUntilPending(1);
    // The worker is still blocked because the UI thread has not pumped yet.
    EXPECT_FALSE(worker.returned) << "the worker went on before its call ran";

    ASSERT_TRUE(RunEventLoopUntil([&] { return worker.returned.load(); }));
    EXPECT_EQ(ranOn, uiThread);
    EXPECT_EQ(worker.rethrown, QStringLiteral("from the handler"));
}

TEST(HandOffTest, CallsFromSeveralThreadsRunInArrivalOrder)
{
    std::vector<int> order;
    std::vector<std::unique_ptr<HandingThread>> workers;
    for (int i = 0; i < 4; ++i) {
        workers.push_back(std::make_unique<HandingThread>([&order, i] { order.push_back(i); }));
        // Waiting for each call to be queued before starting the next thread fixes the arrival
        // order as 0, 1, 2, 3.
        waitUntilPending(size_t(i) + 1);
    }
    ASSERT_TRUE(RunEventLoopUntil([&] {
        return std::all_of(workers.begin(), workers.end(), [](const auto& w) { return w->returned.load(); });
    }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
}

TEST(HandOffTest, ANestedEventLoopServicesTheQueue)
{
    std::vector<std::string> steps;
    std::unique_ptr<HandingThread> inner;
    // outer's call runs on the UI thread and, from inside it, starts inner, whose call can only
    // run if the nested loop services the queue.
    HandingThread outer([&] {
        steps.push_back("outer begins");
        inner = std::make_unique<HandingThread>([&] { steps.push_back("inner"); });
        // A loop nested in the running call, as a modal dialog or a message box runs one.
        RunEventLoopUntil([&] { return inner->returned.load(); });
        steps.push_back("outer ends");
    });
    ASSERT_TRUE(RunEventLoopUntil([&] { return outer.returned.load(); }));
    EXPECT_EQ(steps, (std::vector<std::string>{"outer begins", "inner", "outer ends"}));
    inner.reset();
}
