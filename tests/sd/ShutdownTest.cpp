// The hand-off when the application object goes away, each case with an
// application object of its own: no call is left waiting, none runs on a
// worker afterwards, and a job caught in between ends.

#include "SDTestSupport.h"

#include "SDError.h"
#include "SynchronousHandOff.h"

#include <QCoreApplication>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

std::thread::id uiThread;

namespace {

int argc = 1;
char programName[] = "sd_shutdown_tests";
char* argv[] = {programName, nullptr};

// A thread left blocked in the hand-off would hang the process at exit, so a
// case that does not finish within a minute ends the process with a message.
class Watchdog {
public:
    explicit Watchdog(const char* what)
        : thread([this, what] {
              std::unique_lock lock(mutex);
              if (!finished.wait_for(lock, std::chrono::seconds(60), [this] { return done; })) {
                  std::fprintf(stderr, "hang: %s\n", what);
                  std::_Exit(1);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        finished.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread thread;
};

void requirePending(size_t count)
{
    if (!WaitWithoutEventLoopUntil([count] { return PendingUIThreadCalls() == count; })) {
        std::fprintf(stderr, "the hand-off queued no call\n");
        std::_Exit(1);
    }
}

} // namespace

TEST(ShutdownTest, CallsStillQueuedRunWhenTheApplicationGoesAway)
{
    const Watchdog watchdog("a waiter was left in the queue");
    auto application = std::make_unique<QCoreApplication>(argc, argv);
    std::thread::id ranOn;
    std::thread worker([&] { RunOnUIThread([&] { ranOn = std::this_thread::get_id(); }); });
    requirePending(1);

    application.reset();

    worker.join();
    EXPECT_EQ(ranOn, uiThread);
}

TEST(ShutdownTest, OnceTheApplicationIsGoneOtherThreadsCallsFail)
{
    { QCoreApplication application(argc, argv); }
    bool ranOnWorker = false;
    QString error;
    std::thread([&] {
        try {
            RunOnUIThread([&] { ranOnWorker = true; });
        } catch (const SDError& failure) {
            error = failure.message();
        }
    }).join();
    EXPECT_FALSE(ranOnWorker);
    EXPECT_EQ(error, QStringLiteral("The application has ended; the UI thread can not run the call"));

    bool ranHere = false;
    RunOnUIThread([&] { ranHere = true; });
    EXPECT_TRUE(ranHere) << "the former UI thread still runs its own calls";
}

TEST(ShutdownTest, AJobCaughtByTheApplicationsEndFinishesAndItsComponentGoes)
{
    const Watchdog watchdog("the job or its component did not end");
    auto application = std::make_unique<QCoreApplication>(argc, argv);
    LoadedEngineDouble engine;
    QTemporaryDir files;
    QFile model(files.filePath(QStringLiteral("model.ckpt")));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    EventRecorder recorder;
    auto component = std::make_unique<TestComponent>();
    recorder.attach(*component);
    component->SetModelPath(model.fileName());
    {
        std::lock_guard lock(engine->mutex);
        engine->script.emits["txt2img"] = {logLine("one"), logLine("two")};
    }
    const int endedBefore = EndedWorkers();
    component->Text2Image(QStringLiteral("p"), QString(), nullptr);
    requirePending(1);

    application.reset();
    EXPECT_TRUE(WaitWithoutEventLoopUntil([&] { return EndedWorkers() == endedBefore + 1; }));
    component.reset();

    EXPECT_EQ(recorder.sequence(), std::vector<std::string>{"log one"});
    EXPECT_EQ(engine->openContexts, 0);
}

int main(int argc, char** argv)
{
    uiThread = std::this_thread::get_id();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
