// Event delivery: the callback adapters, the order and thread of events, the
// handler read at run time, and how every early end of a job is reported.

#include "SDTestSupport.h"

#include "SDError.h"
#include "SynchronousHandOff.h"

#include <future>

using recording::Emit;

// One log-callback case: name becomes the test-name suffix through the lambda at the end of the
// instantiation, bytes may be null, and expected is the QString the recorded Log event must carry.
struct LogTextCase {
    const char* name;
    const char* bytes;
    int32_t level;
    QString expected;
};

// Combines ComponentTest's component and recorder with one LogTextCase per instantiated test.
class LogTextTest : public ComponentTest, public ::testing::WithParamInterface<LogTextCase> {};

TEST_P(LogTextTest, IsDecodedFromUtf8Unchanged)
{
    // Calls the callback adapter directly on the UI thread, passing the component as the last
    // argument. The test then requires exactly one Log event whose sender is that same pointer.
    SDLogCallback(GetParam().level, GetParam().bytes, component.get());
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].kind, Event::Log);
    EXPECT_EQ(recorder.events[0].text, GetParam().expected);
    EXPECT_EQ(recorder.events[0].sender, component.get());
}

// Null and empty bytes both expect a null QString. The malformed case expects the replacement
// character in place of the bad byte, with its neighbours kept. Levels 0 and 3 both produce a
// plain Log event.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogTextTest,
    ::testing::Values(LogTextCase{"TwoByteSequence", "\xC3\xBC", 0, QStringLiteral(u"\u00FC")},
                      LogTextCase{"NullText", nullptr, 0, QString()},
                      LogTextCase{"EmptyText", "", 0, QString()},
                      LogTextCase{"MalformedByte", "a\xFFz", 0, QStringLiteral(u"a\uFFFDz")},
                      LogTextCase{"LineBreakAndBlanksKept", "  error line\n", 3, QStringLiteral("  error line\n")},
                      LogTextCase{"DebugLevel", "debug", 0, QStringLiteral("debug")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentTest, EventsArriveOnTheUIThreadInTheEnginesOrderWithOnCompleteLast)
{
    useValidModel();
    // Each key names an engine function, and its emits are raised while that function runs. Here
    // new_sd_ctx speaks during activation and txt2img during generation.
    script([](recording::Script& s) {
        s.emits["new_sd_ctx"] = {logLine("loading")};
        // Only the first progress gives an explicit time, so the check below can tell that the
        // float is passed on unchanged.
        s.emits["txt2img"] = {logLine("a"), progress(1, 3, 0.25f), progress(2, 3), logLine("b"), progress(3, 3)};
    });

    runJob([&] { component->Text2Image(QStringLiteral("p"), QString(), nullptr); });

    for (const Event& event : recorder.events) {
        EXPECT_TRUE(event.onUIThread);
        EXPECT_EQ(event.sender, component.get());
    }
    // The activation log comes first, then txt2img's emits in their scripted order. The closing
    // "complete 1" counts the one output image, and nothing may arrive after it.
    EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"log loading", "log a", "progress 1/3", "progress 2/3", "log b",
                                                  "progress 3/3", "complete 1"}));
    EXPECT_EQ(recorder.of(Event::Progress)[0].time, 0.25f);
}

TEST_F(ComponentTest, AnEventWithoutHandlerIsNeitherQueuedNorAwaited)
{
    component->SetOnLog(nullptr);
    // The UI thread does not service its loop while it waits here.
    auto raised = std::async(std::launch::async, [&] { component->DoLog(QStringLiteral("x")); });
    // The 60-second bound turns a hang into a test failure instead of a stuck run.
    const bool returnedAtOnce = raised.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    EXPECT_TRUE(returnedAtOnce);
    // The future from std::async blocks in its destructor, so the loop is pumped to let a blocked
    // DoLog finish before the test ends.
    if (!returnedAtOnce)
        RunEventLoopUntil([&] { return raised.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(ComponentTest, RaisedOnTheUIThreadTheHandlerRunsBeforeTheCallReturns)
{
    // DoProgress is raised from the UI thread itself, so the handler must run inline. A pending
    // count of zero shows that nothing went through the queue.
    component->DoProgress(4, 5, 1.5f);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].step, 4);
    EXPECT_EQ(recorder.events[0].steps, 5);
    EXPECT_EQ(recorder.events[0].time, 1.5f);
    EXPECT_EQ(PendingUIThreadCalls(), 0u);
}

// replace true installs a new log handler while the event is queued, and false removes the
// handler.
struct HandlerChangeCase {
    const char* name;
    bool replace;
};

class HandlerChangeTest : public ComponentTest, public ::testing::WithParamInterface<HandlerChangeCase> {};

TEST_P(HandlerChangeTest, TheHandlerIsReadAgainOnTheUIThread)
{
    // Atomic because the raiser thread writes it while the UI thread polls it.
    std::atomic<bool> returned{false};
    // DoLog sees the recorder's handler, queues the call, and blocks until the UI thread runs it.
    std::thread raiser([&] {
        component->DoLog(QStringLiteral("queued"));
        returned = true;
    });
    // The raiser has found a handler and queued the event; the UI thread has not run it yet.
    EXPECT_TRUE(WaitWithoutEventLoopUntil([] { return PendingUIThreadCalls() > 0; }));
    std::vector<QString> replacementSaw;
    // The change happens on the UI thread after the raiser has already tested the old handler.
    if (GetParam().replace)
        component->SetOnLog([&](TFMXStableDiffusion*, const QString& text) { replacementSaw.push_back(text); });
    else
        component->SetOnLog(nullptr);

    // Pumping runs the queued call, which must look up the handler as it stands now.
    EXPECT_TRUE(RunEventLoopUntil([&] { return returned.load(); }));
    raiser.join();
    EXPECT_TRUE(recorder.events.empty()) << "the handler that was tested must not run";
    // Replaced: the new handler gets the queued text exactly once. Removed: no handler runs at
    // all.
    EXPECT_EQ(replacementSaw, GetParam().replace ? std::vector<QString>{QStringLiteral("queued")} : std::vector<QString>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, HandlerChangeTest,
                         ::testing::Values(HandlerChangeCase{"Removed", false}, HandlerChangeCase{"Replaced", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentTest, AnErrorFromTheOnCompleteHandlerEndsTheJobWithoutFurtherEvents)
{
    useValidModel();
    std::vector<QString> rethrownOnWorker; // written by the worker, read after it ended
    // TestComponent reports errors thrown out of the OnComplete handler through this hook. Only
    // reports made off the UI thread are kept, which shows that the error travelled back to the
    // worker.
    component->onDoCompleteThrew = [&](const QString& error) {
        if (!onUIThread())
            rethrownOnWorker.push_back(error);
    };
    int completes = 0;
    component->SetOnComplete([&](TFMXStableDiffusion*, const QList<QImage>&) {
        ++completes;
        throw SDError(QStringLiteral("handler failed"));
    });

    runJob([&] { component->Text2Image(QStringLiteral("p"), QString(), nullptr); });

    // OnComplete ran once, its error reached the worker, and it was not turned into an OnError
    // event.
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(rethrownOnWorker, std::vector<QString>{QStringLiteral("handler failed")});
    EXPECT_TRUE(recorder.of(Event::Error).empty());

    // The UI thread goes on: the next job completes normally.
    recorder.attach(*component);
    runJob([&] { component->Text2Image(QStringLiteral("p"), QString(), nullptr); });
    EXPECT_EQ(recorder.of(Event::Complete).size(), 1u);
}

// One early-end case: arrange edits the engine script, start begins the job given an 8x8 input
// image, and message is the expected OnError text.
struct EarlyEndCase {
    const char* name;
    std::function<void(recording::Script&)> arrange;
    std::function<void(TestComponent&, QImage&)> start;
    const char* message;
};

class EarlyEndTest : public ComponentTest, public ::testing::WithParamInterface<EarlyEndCase> {};

TEST_P(EarlyEndTest, RaisesOnErrorThenAnEmptyOnComplete)
{
    useValidModel();
    script(GetParam().arrange);
    // Only the image-to-image and upscale starters use this input; the others ignore it.
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(0xFF102030);

    runJob([&] { GetParam().start(*component, image); });

    // Other events, such as logs, may come first. Only the last two are pinned: the Error, then an
    // empty Complete.
    const std::vector<Event>& events = recorder.events;
    ASSERT_GE(events.size(), 2u);
    const Event& error = events[events.size() - 2];
    const Event& complete = events.back();
    EXPECT_EQ(error.kind, Event::Error);
    EXPECT_EQ(error.text, QString::fromUtf8(GetParam().message));
    EXPECT_TRUE(error.onUIThread);
    EXPECT_EQ(error.sender, component.get());
    EXPECT_EQ(complete.kind, Event::Complete);
    EXPECT_TRUE(complete.outputs.isEmpty());
    // The job reports exactly one Error across all its events.
    EXPECT_EQ(recorder.of(Event::Error).size(), 1u);
}

namespace {

void text2image(TestComponent& c, QImage&)
{
    c.Text2Image(QStringLiteral("p"), QStringLiteral("n"), nullptr);
}
void image2image(TestComponent& c, QImage& input)
{
    c.Image2Image(QStringLiteral("p"), QStringLiteral("n"), &input, nullptr);
}
void upscaleImage(TestComponent& c, QImage& input)
{
    c.UpscaleImage(&input, QStringLiteral("up.bin"), 2);
}
// Leaves the script at its defaults, for cases that fail before the engine has any say.
void nothing(recording::Script&) {}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, EarlyEndTest,
    ::testing::Values(
        EarlyEndCase{"ActivationFails",
                     [](auto& s) { s.nullContext = true; }, text2image, "Failed to init Stable Diffusion"},
        EarlyEndCase{"MissingModel", nothing,
                     [](TestComponent& c, QImage&) {
                         // The path is set before the job starts, so the model check fails even
                         // though the fixture had set a valid model.
                         c.SetModelPath(QStringLiteral("/nonexistent/model.ckpt"));
                         c.Text2Image(QStringLiteral("p"), QString(), nullptr);
                     },
                     "Model File does not exist"},
        EarlyEndCase{"Text2ImageWithoutResult", [](auto& s) { s.nullImages = true; }, text2image,
                     "Stable Diffusion returned no image"},
        EarlyEndCase{"Text2SvgWithoutResult", [](auto& s) { s.nullImages = true; },
                     [](TestComponent& c, QImage&) { c.Text2Svg(QStringLiteral("p"), QString()); },
                     "Stable Diffusion returned no SVG"},
        EarlyEndCase{"Image2ImageWithoutResult", [](auto& s) { s.nullImages = true; }, image2image,
                     "Stable Diffusion returned no image"},
        EarlyEndCase{"EngineImageWithTwoChannels", [](auto& s) { s.imageChannel = 2; }, text2image,
                     "Engine image has 2 channels; at least 3 are needed"},
        EarlyEndCase{"EngineImageWithoutPixelData", [](auto& s) { s.nullImageData = true; }, text2image,
                     "Engine image of 512 x 512 pixels has no pixel data"},
        EarlyEndCase{"UpscaleModelNotLoaded", [](auto& s) { s.nullUpscalerContext = true; }, upscaleImage,
                     "Failed to load upscale model"},
        EarlyEndCase{"UpscaleWithoutResult", [](auto& s) { s.nullImages = true; }, upscaleImage,
                     "Upscale returned no image"},
        EarlyEndCase{"UpscaleWithoutInput", nothing,
                     [](TestComponent& c, QImage&) { c.UpscaleImage(nullptr, QStringLiteral("up.bin"), 2); },
                     "Input Image can not be nil"},
        EarlyEndCase{"OnErrorHandlerFails", [](auto& s) { s.nullImages = true; },
                     [](TestComponent& c, QImage&) {
                         // Keeps the recorder's OnError handler and wraps it so it records first
                         // and then throws. The expectations still require the original message
                         // followed by an empty Complete, so a failing OnError handler does not
                         // stop OnComplete.
                         const TSDOnErrorEvent recording = c.OnError();
                         c.SetOnError([recording](TFMXStableDiffusion* sender, const QString& text) {
                             recording(sender, text);
                             throw SDError(QStringLiteral("error handler failed"));
                         });
                         c.Text2Image(QStringLiteral("p"), QString(), nullptr);
                     },
                     "Stable Diffusion returned no image"}),
    [](const auto& info) { return std::string(info.param.name); });

// One handler-error case: function is the engine function whose two scripted emits reach the
// throwing handlers, progress chooses progress emits over log lines, and start begins the job.
struct HandlerErrorCase {
    const char* name;
    const char* function;
    std::function<void(TestComponent&, QImage&)> start;
    bool progress;
};

class HandlerErrorTest : public ComponentTest, public ::testing::WithParamInterface<HandlerErrorCase> {};

TEST_P(HandlerErrorTest, NeverEntersTheEngineAndFailsTheJobWithTheFirstError)
{
    useValidModel();
    script([&](recording::Script& s) {
        s.emits[GetParam().function] = GetParam().progress
                                           ? std::vector<Emit>{progress(1, 2), progress(2, 2)}
                                           : std::vector<Emit>{logLine("one"), logLine("two")};
    });
    int raised = 0;
    // Each throw carries its own count, so the first error is "handler failed 1" and the second is
    // "handler failed 2".
    auto fail = [&raised] { throw SDError(QStringLiteral("handler failed %1").arg(++raised)); };
    // These replace the recorder's log and progress handlers, so the recorder can only see the
    // Error and the Complete.
    component->SetOnLog([&](TFMXStableDiffusion*, const QString&) { fail(); });
    component->SetOnProgress([&](TFMXStableDiffusion*, int32_t, int32_t, float) { fail(); });
    QImage image(8, 8, QImage::Format_ARGB32);

    runJob([&] { GetParam().start(*component, image); });

    // Both scripted emits reached a throwing handler, yet the engine function was entered once and
    // only the first error's text is reported.
    EXPECT_EQ(raised, 2) << "the engine went on after the first error";
    EXPECT_EQ(engine->callsTo(GetParam().function).size(), 1u);
    ASSERT_EQ(recorder.events.size(), 2u);
    EXPECT_EQ(recorder.events[0].kind, Event::Error);
    EXPECT_EQ(recorder.events[0].text, QStringLiteral("handler failed 1"));
    EXPECT_EQ(recorder.events[1].kind, Event::Complete);
    EXPECT_TRUE(recorder.events[1].outputs.isEmpty());
}

// Covers throws during generation, during activation (new_sd_ctx), during image-to-image, and
// during upscaling.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandlerErrorTest,
    ::testing::Values(HandlerErrorCase{"LogDuringTxt2img", "txt2img", text2image, false},
                      HandlerErrorCase{"ProgressDuringTxt2img", "txt2img", text2image, true},
                      HandlerErrorCase{"LogDuringActivation", "new_sd_ctx", text2image, false},
                      HandlerErrorCase{"ProgressDuringImg2img", "img2img", image2image, true},
                      HandlerErrorCase{"LogDuringUpscale", "upscale", upscaleImage, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComponentTest, TheLastConstructedComponentRaisesTheEnginesEvents)
{
    useValidModel();
    script([](recording::Script& s) { s.emits["txt2img"] = {logLine("line"), progress(1, 1)}; });
    // The component constructed after the fixture's own, with its own recorder.
    EventRecorder secondRecorder;
    TestComponent second;
    secondRecorder.attach(second);

    runJob([&] { component->Text2Image(QStringLiteral("p"), QString(), nullptr); });

    // The engine's log and progress reach the last constructed component, even though the job ran
    // on the fixture's component.
    ASSERT_EQ(secondRecorder.events.size(), 2u);
    EXPECT_EQ(secondRecorder.events[0].kind, Event::Log);
    EXPECT_EQ(secondRecorder.events[0].sender, &second);
    EXPECT_EQ(secondRecorder.events[1].kind, Event::Progress);
    EXPECT_EQ(secondRecorder.events[1].sender, &second);
    // The job's own component receives only its Complete.
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].kind, Event::Complete);
    EXPECT_EQ(recorder.events[0].sender, component.get());
}

TEST_F(ComponentTest, OnlyTheRegisteredTargetWithdrawsWhenDestroyed)
{
    useValidModel();
    script([](recording::Script& s) { s.emits["txt2img"] = {logLine("line"), progress(1, 1)}; });
    // Constructing two more components leaves the engine's log and progress user data pointing at
    // third, the last one built.
    auto second = std::make_unique<TestComponent>();
    auto third = std::make_unique<TestComponent>();

    // second is not the registered target, so destroying it must leave third's registration in
    // place.
    second.reset();
    {
        // The double's registration fields are read under its mutex.
        std::lock_guard lock(engine->mutex);
        EXPECT_EQ(engine->logData, third.get());
        EXPECT_EQ(engine->progressData, third.get());
    }
    // Destroying the registered target clears both fields to null.
    third.reset();
    {
        std::lock_guard lock(engine->mutex);
        EXPECT_EQ(engine->logData, nullptr);
        EXPECT_EQ(engine->progressData, nullptr);
    }

    // The engine's callbacks now reach nobody, and jobs still run.
    runJob([&] { component->Text2Image(QStringLiteral("p"), QString(), nullptr); });
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].kind, Event::Complete);
    // The job still delivers its single default output even though no component receives the
    // engine's log or progress.
    EXPECT_EQ(recorder.events[0].outputs.size(), 1);
}
