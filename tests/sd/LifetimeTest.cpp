// A job's life against its component's: one job at a time, destruction and
// deactivation that wait for it, and the engine's ways of calling back.

#include "SDTestSupport.h"

#include "SDError.h"
#include "StableDiffusion.h"
#include "SynchronousHandOff.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace {

QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const SDError& error) {
        return error.message();
    }
    return {};
}

} // namespace

TEST_F(ComponentTest, ASecondJobIsRefusedWhileTheFirstRuns)
{
    useValidModel();
    script([](recording::Script& s) { s.emits["txt2img"] = {logLine("step")}; });
    // The first job waits in its log event until the event loop below runs it.
    startJob([&] { component->Text2Image(QStringLiteral("p"), QString(), nullptr); });
    QImage image(8, 8, QImage::Format_ARGB32);
    const std::vector<std::function<void()>> secondJobs = {
        [&] { component->Text2Image(QStringLiteral("q"), QString(), nullptr); },
        [&] { component->Image2Image(QStringLiteral("q"), QString(), &image, nullptr); },
        [&] { component->UpscaleImage(&image, QStringLiteral("up.bin"), 2); },
    };
    for (const auto& start : secondJobs)
        EXPECT_EQ(errorOf(start), QStringLiteral("A job is already running"));

    ASSERT_TRUE(RunEventLoopUntil([&] { return !recorder.of(Event::Complete).empty(); }));
    EXPECT_EQ(engine->callsTo("txt2img").size(), 1u);
    EXPECT_TRUE(engine->callsTo("img2img").empty());
    EXPECT_TRUE(engine->callsTo("upscale").empty());
    EXPECT_EQ(image.size(), QSize(8, 8));
}

TEST_F(ComponentTest, TheOnCompleteHandlerMayStartTheNextJob)
{
    useValidModel();
    const TSDOnCompleteEvent record = component->OnComplete();
    component->SetOnComplete([&](TFMXStableDiffusion* sender, const QList<QImage>& outputs) {
        record(sender, outputs);
        if (recorder.of(Event::Complete).size() == 1)
            startJob([&] { component->Text2Image(QStringLiteral("second"), QString(), nullptr); });
    });
    runJob([&] { component->Text2Image(QStringLiteral("first"), QString(), nullptr); });
    ASSERT_TRUE(RunEventLoopUntil([&] { return recorder.of(Event::Complete).size() == 2; }));
    const std::vector<recording::Call> calls = engine->callsTo("txt2img");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].args[1], "second");
}

struct FreedFromHandlerCase {
    const char* name;
    Event::Kind freeingEvent; // Complete after a job that succeeds, Error after one that fails
    bool startsNextJobFirst;
    std::vector<std::string> events;
};

class FreedFromHandlerTest : public ComponentTest, public ::testing::WithParamInterface<FreedFromHandlerCase> {};

// The events that end a job may free the component: its worker waits in that
// event, so the component must neither wait for it nor be touched by it after.
TEST_P(FreedFromHandlerTest, EndsTheJobWithoutWaitingOrFurtherEvents)
{
    const FreedFromHandlerCase& c = GetParam();
    if (c.freeingEvent == Event::Complete)
        useValidModel();
    else
        component->SetModelPath(missing(QStringLiteral("model.ckpt")));
    const auto freeComponent = [this, &c] {
        if (c.startsNextJobFirst)
            component->Text2Image(QStringLiteral("next"), QString(), nullptr);
        component.reset();
    };
    if (c.freeingEvent == Event::Complete)
        component->SetOnComplete([record = component->OnComplete(), freeComponent](TFMXStableDiffusion* sender,
                                                                                  const QList<QImage>& outputs) {
            record(sender, outputs);
            freeComponent();
        });
    else
        component->SetOnError([record = component->OnError(), freeComponent](TFMXStableDiffusion* sender,
                                                                            const QString& text) {
            record(sender, text);
            freeComponent();
        });

    runJob([&] { component->Text2Image(QStringLiteral("p"), QString(), nullptr); });

    EXPECT_FALSE(component);
    EXPECT_EQ(recorder.sequence(), c.events);
    EXPECT_EQ(engine->openContexts, 0);
    EXPECT_EQ(engine->callsTo("txt2img").size(), c.freeingEvent == Event::Complete ? 1u : 0u);
    EXPECT_EQ(PendingUIThreadCalls(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreedFromHandlerTest,
    ::testing::Values(
        FreedFromHandlerCase{"OnComplete", Event::Complete, false, {"complete 1"}},
        FreedFromHandlerCase{"OnError", Event::Error, false, {"error Model File does not exist"}},
        FreedFromHandlerCase{"OnCompleteAfterStartingTheNextJob", Event::Complete, true, {"complete 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FreedFromEngineEventCase {
    const char* name;
    Event::Kind freeingEvent;
    std::vector<Event::Kind> events;
};

class FreedFromEngineEventTest : public ComponentTest,
                                 public ::testing::WithParamInterface<FreedFromEngineEventCase> {};

// The worker waits in an event that comes while the engine is at work: the
// deletion lets it go on to the job's end, raising nothing more, and returns
// once it has ended. The handler uses what it was given after the deletion.
TEST_P(FreedFromEngineEventTest, LetsTheJobEndWithoutFurtherEvents)
{
    const FreedFromEngineEventCase& c = GetParam();
    useValidModel();
    script([](recording::Script& s) {
        s.emits["txt2img"] = {logLine("one"), progress(1, 2), logLine("two"), progress(2, 2)};
        s.emits["txt2svg"] = {logLine("one"), progress(1, 2)};
    });
    switch (c.freeingEvent) {
    case Event::Log:
        component->SetOnLog([this, record = component->OnLog()](TFMXStableDiffusion* sender, const QString& text) {
            component.reset();
            record(sender, text);
        });
        break;
    case Event::Progress:
        component->SetOnProgress([this, record = component->OnProgress()](TFMXStableDiffusion* sender, int32_t step,
                                                                          int32_t steps, float time) {
            component.reset();
            record(sender, step, steps, time);
        });
        break;
    default:
        component->SetOnSvg([this, record = component->OnSvg()](TFMXStableDiffusion* sender, const QString& document) {
            component.reset();
            record(sender, document);
        });
    }
    const std::string engineCall = c.freeingEvent == Event::Svg ? "txt2svg" : "txt2img";

    runJob([&] {
        if (c.freeingEvent == Event::Svg)
            component->Text2Svg(QStringLiteral("p"), QString());
        else
            component->Text2Image(QStringLiteral("p"), QString(), nullptr);
    });

    EXPECT_FALSE(component);
    std::vector<Event::Kind> kinds;
    for (const Event& event : recorder.events)
        kinds.push_back(event.kind);
    EXPECT_EQ(kinds, c.events);
    EXPECT_EQ(recorder.sequence().front(), "log one");
    EXPECT_EQ(engine->openContexts, 0);
    const std::vector<std::string> names = engine->functionNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), engineCall), 1);
    EXPECT_LT(std::find(names.begin(), names.end(), engineCall), std::find(names.begin(), names.end(), "free_sd_ctx"));
    EXPECT_EQ(PendingUIThreadCalls(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FreedFromEngineEventTest,
    ::testing::Values(FreedFromEngineEventCase{"OnLog", Event::Log, {Event::Log}},
                      FreedFromEngineEventCase{"OnProgress", Event::Progress, {Event::Log, Event::Progress}},
                      FreedFromEngineEventCase{"OnSvg", Event::Svg, {Event::Log, Event::Progress, Event::Svg}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentTest, DeactivatingFromOnProgressEndsTheJobThroughOnError)
{
    useValidModel();
    script([](recording::Script& s) { s.emits["txt2img"] = {progress(1, 2), progress(2, 2)}; });
    component->SetOnProgress([record = component->OnProgress()](TFMXStableDiffusion* sender, int32_t step,
                                                                 int32_t steps, float time) {
        record(sender, step, steps, time);
        sender->SetActive(false);
    });
    runJob([&] { component->Text2Image(QStringLiteral("p"), QString(), nullptr); });
    EXPECT_TRUE(component->Active());
    EXPECT_EQ(recorder.sequence(),
              (std::vector<std::string>{
                  "progress 1/2", "progress 2/2",
                  "error The component can not be deactivated from OnLog, OnProgress or OnSvg while its job runs",
                  "complete 0"}));
}

TEST_F(ComponentTest, TheOnErrorHandlerMayDeactivateTheComponent)
{
    useValidModel();
    component->SetActive(true);
    script([](recording::Script& s) { s.nullImages = true; });
    component->SetOnError([record = component->OnError()](TFMXStableDiffusion* sender, const QString& text) {
        record(sender, text);
        sender->SetActive(false);
    });
    runJob([&] { component->Text2Image(QStringLiteral("p"), QString(), nullptr); });
    EXPECT_FALSE(component->Active());
    EXPECT_EQ(engine->openContexts, 0);
    EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"error Stable Diffusion returned no image", "complete 0"}));
}

struct JobWaitCase {
    const char* name;
    std::function<void(ComponentTest&, std::unique_ptr<TestComponent>&)> end;
};

class JobWaitTest : public ComponentTest, public ::testing::WithParamInterface<JobWaitCase> {
public:
    using ComponentTest::component;
};

// The worker waits in its first event; the UI thread then ends the component's
// use without running an event loop of its own.
TEST_P(JobWaitTest, RunsTheJobsEventsUntilTheJobHasEnded)
{
    useValidModel();
    script([](recording::Script& s) { s.emits["txt2img"] = {logLine("one"), progress(1, 2), logLine("two")}; });
    startJob([&] { component->Text2Image(QStringLiteral("p"), QString(), nullptr); });
    ASSERT_TRUE(WaitWithoutEventLoopUntil([] { return PendingUIThreadCalls() == 1; }));

    GetParam().end(*this, component);

    const std::vector<std::string> jobEvents = {"log one", "progress 1/2", "log two"};
    std::vector<std::string> seen = recorder.sequence();
    seen.resize(std::min(seen.size(), jobEvents.size()));
    EXPECT_EQ(seen, jobEvents) << "the job's events did not run before the call returned";
    EXPECT_EQ(engine->openContexts, 0);
    const std::vector<std::string> names = engine->functionNames();
    EXPECT_LT(std::find(names.begin(), names.end(), "txt2img"), std::find(names.begin(), names.end(), "free_sd_ctx"));

    ASSERT_TRUE(RunEventLoopUntil([&] { return !recorder.of(Event::Complete).empty(); }));
    EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"log one", "progress 1/2", "log two", "complete 1"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JobWaitTest,
    ::testing::Values(
        JobWaitCase{"Destruction", [](ComponentTest&, std::unique_ptr<TestComponent>& c) { c.reset(); }},
        JobWaitCase{"Deactivation", [](ComponentTest&, std::unique_ptr<TestComponent>& c) { c->SetActive(false); }},
        JobWaitCase{"DestructionAfterTheEventLoopQuit",
                    [](ComponentTest&, std::unique_ptr<TestComponent>& c) {
                        // A loop that ends while the job still runs, as when the application quits.
                        QEventLoop loop;
                        const TSDOnLogEvent record = c->OnLog();
                        c->SetOnLog([&](TFMXStableDiffusion* sender, const QString& text) {
                            record(sender, text);
                            loop.quit();
                        });
                        QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
                        loop.exec();
                        c.reset();
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentTest, CallbacksFromAThreadTheEngineMadeArriveOnTheUIThread)
{
    useValidModel();
    script([](recording::Script& s) {
        s.emitFromEngineThread = true;
        s.emits["txt2img"] = {logLine("from the engine's thread"), progress(1, 1)};
    });
    runJob([&] { component->Text2Image(QStringLiteral("p"), QString(), nullptr); });
    EXPECT_EQ(recorder.sequence(),
              (std::vector<std::string>{"log from the engine's thread", "progress 1/1", "complete 1"}));
    for (const Event& event : recorder.events)
        EXPECT_TRUE(event.onUIThread);
}

TEST_F(ComponentTest, CallbacksDuringFreeSdCtxRunTheHandlersOfTheComponentBeingDestroyed)
{
    useValidModel();
    script([](recording::Script& s) { s.emits["free_sd_ctx"] = {logLine("freeing"), progress(1, 1)}; });
    component->SetActive(true);
    component.reset();
    EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"log freeing", "progress 1/1"}));
    for (const Event& event : recorder.events)
        EXPECT_TRUE(event.onUIThread);
}

TEST_F(ComponentTest, AnEngineCallbackForAWithdrawnComponentReachesNobody)
{
    // The engine may still hold the older registration, as a copy taken before the newer one.
    const TestComponent newer;
    SDLogCallback(0, "stale", component.get());
    SDProgressCallback(1, 2, 0.5f, component.get());
    EXPECT_TRUE(recorder.events.empty());
}

struct DesignModeCase {
    const char* name;
    std::function<void(TFMXStableDiffusion&, QImage&)> use;
};

class DesignModeUse : public ::testing::TestWithParam<DesignModeCase> {};

// No engine library is loaded here, so any engine call would go through a null pointer.
TEST_P(DesignModeUse, FailsWithAClearError)
{
    ASSERT_EQ(SDLibHandle, nullptr);
    QTemporaryDir files;
    QFile model(files.filePath(QStringLiteral("model.ckpt")));
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    TFMXStableDiffusion designed(nullptr, true);
    designed.SetModelPath(model.fileName());
    QImage image(8, 8, QImage::Format_ARGB32);

    EXPECT_EQ(errorOf([&] { GetParam().use(designed, image); }),
              QStringLiteral("A component in design mode can not run the engine"));
    EXPECT_FALSE(designed.Active());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesignModeUse,
    ::testing::Values(
        DesignModeCase{"Activation", [](TFMXStableDiffusion& c, QImage&) { c.SetActive(true); }},
        DesignModeCase{"Text2Image",
                       [](TFMXStableDiffusion& c, QImage&) { c.Text2Image(QStringLiteral("p"), QString(), nullptr); }},
        DesignModeCase{"Image2Image",
                       [](TFMXStableDiffusion& c, QImage& i) { c.Image2Image(QStringLiteral("p"), QString(), &i, nullptr); }},
        DesignModeCase{"UpscaleImage",
                       [](TFMXStableDiffusion& c, QImage& i) { c.UpscaleImage(&i, QStringLiteral("up.bin"), 2); }},
        DesignModeCase{"Text2Svg",
                       [](TFMXStableDiffusion& c, QImage&) { c.Text2Svg(QStringLiteral("p"), QString()); }}),
    [](const auto& info) { return std::string(info.param.name); });
