#ifndef VANTOREL_SD_TEST_SUPPORT_H
#define VANTOREL_SD_TEST_SUPPORT_H

// What the generator component's tests share: a real event loop on the UI
// thread, a component that reports when its job's worker thread has ended,
// a recorder of its events, and a fixture with the engine double loaded.

#include "LoadedEngineDouble.h"
#include "SD.FMX.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// The thread that created the application object (see TestMain.cpp).
extern std::thread::id uiThread;

inline bool onUIThread()
{
    return std::this_thread::get_id() == uiThread;
}

// Runs an event loop on the calling (UI) thread until `done` holds. Gives up
// after a minute so that a hang fails the test instead of stalling the suite.
bool RunEventLoopUntil(const std::function<bool()>& done);

// Waits, without running any event loop, until `condition` holds. Gives up
// after a minute, like RunEventLoopUntil.
bool WaitWithoutEventLoopUntil(const std::function<bool()>& condition);

// Counts worker threads that have ended after raising OnComplete or OnError.
int EndedWorkers();

// Exposes the raising operations and notes the end of every job's worker.
class TestComponent : public TFMXStableDiffusion {
public:
    using TFMXStableDiffusion::TFMXStableDiffusion;
    ~TestComponent() override { WaitForJob(); }
    using TFMXStableDiffusion::DoComplete;
    using TFMXStableDiffusion::DoError;
    using TFMXStableDiffusion::DoLog;
    using TFMXStableDiffusion::DoProgress;

    // Called on the worker with what DoComplete threw there, if anything.
    std::function<void(const QString& error)> onDoCompleteThrew;

protected:
    void DoComplete(const QList<QImage>& outputs) override;
    // Notes the worker's end too: a handler that frees the component ends the job there.
    void DoError(const QString& text) override;
};

inline recording::Emit logLine(const char* text, int32_t level = 0)
{
    return {recording::Emit::Log, level, text};
}

inline recording::Emit progress(int32_t step, int32_t steps, float time = 0.5f)
{
    return {recording::Emit::Progress, 0, {}, step, steps, time};
}

struct Event {
    enum Kind { Log, Progress, Complete, Error, Svg } kind;
    TFMXStableDiffusion* sender = nullptr;
    QString text;
    int32_t step = 0;
    int32_t steps = 0;
    float time = 0.0f;
    QList<QImage> outputs;
    bool onUIThread = false;
};

// Assigns all five handlers of a component and records what they receive.
class EventRecorder {
public:
    void attach(TFMXStableDiffusion& component);
    std::vector<Event> of(Event::Kind kind) const;
    // "log <text>", "progress <step>/<steps>", "complete <count>", "error <text>", "svg <document>" for each event.
    std::vector<std::string> sequence() const;

    std::vector<Event> events;
};

class ComponentTest : public ::testing::Test {
protected:
    ComponentTest();
    ~ComponentTest() override;

    // Starts a job and runs the event loop until its worker thread has ended.
    void runJob(const std::function<void()>& start);
    // Starts a job whose end the fixture awaits when the test is over.
    void startJob(const std::function<void()>& start);
    // Makes ModelPath name an existing file.
    void useValidModel();
    QString createFile(const QString& name);
    QString createDirectory(const QString& name);
    QString missing(const QString& name) const;
    void script(const std::function<void(recording::Script&)>& change);
    std::vector<std::string> functionNamesSince(size_t first);

    LoadedEngineDouble engine;
    QTemporaryDir files;
    EventRecorder recorder; // outlives the component, whose destruction may still log
    std::unique_ptr<TestComponent> component = std::make_unique<TestComponent>();

private:
    int jobsRun = 0;
    int endedBefore = EndedWorkers();
};

#endif
