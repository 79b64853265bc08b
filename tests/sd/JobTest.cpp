// The three jobs: their engine calls, the threads they run on, their bitmaps.

#include "SDTestSupport.h"

#include "SDError.h"

using recording::text;

namespace {

QImage filled(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Image k of the double has byte i = (k + i) mod 256, so its first pixel tells k.
QRgb firstPixelOfEngineImage(int k)
{
    // For k = 2 this gives (2, 3, 4, 255): the first three bytes as red, green and blue, and full
    // alpha.
    return qRgba(k, k + 1, k + 2, 0xFF);
}

} // namespace

TEST_F(ComponentTest, Text2ImageActivatesAndCallsTheEngineOnItsWorker)
{
    useValidModel();
    component->SetClipSkip(2);
    component->SetCfgScale(6.5f);
    component->SetWidth(64);
    component->SetHeight(32);
    component->SetSampleMethod(DPMPP2M);
    component->SetSampleSteps(12);
    // Above 32 bits, so the expected "5000000000" shows the seed is not truncated.
    component->SetSeed(5'000'000'000);
    component->SetBatchCount(3);
    component->SetStyleStrength(12.5f);
    component->SetNormalizeInput(true);

    runJob([&] { component->Text2Image(QStringLiteral("a cat é"), QString(), nullptr); });

    EXPECT_TRUE(component->Active());
    const std::vector<recording::Call> calls = engine->callsTo("txt2img");
    ASSERT_EQ(calls.size(), 1u);
    // The empty negative prompt goes as "". DPMPP2M goes as "5", and no control image gives
    // "null". The 0.9 is formatted by the same text helper so the float spelling matches.
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"ctx1", "a cat é", "", "2", "6.5", "64", "32", "5", "12",
                                                       "5000000000", "3", "null", text(0.9f), "12.5", "true", ""}));
    EXPECT_NE(calls[0].thread, uiThread);
    // Activation ran on the same worker thread as generation.
    EXPECT_EQ(engine->callsTo("new_sd_ctx")[0].thread, calls[0].thread);

    ASSERT_EQ(recorder.events.size(), 1u);
    const Event& complete = recorder.events[0];
    EXPECT_EQ(complete.kind, Event::Complete);
    EXPECT_TRUE(complete.onUIThread);
    EXPECT_EQ(complete.sender, component.get());
    ASSERT_EQ(complete.outputs.size(), 3);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(complete.outputs[k].format(), QImage::Format_ARGB32);
        EXPECT_EQ(complete.outputs[k].size(), QSize(64, 32));
        // Each output's first pixel identifies engine image k, so the batch keeps the engine's
        // order.
        EXPECT_EQ(complete.outputs[k].pixel(0, 0), firstPixelOfEngineImage(k));
    }
}

TEST_F(ComponentTest, Text2SvgDeliversTheEnginesDocumentThenAnEmptyOnComplete)
{
    useValidModel();
    component->SetWidth(48);
    component->SetHeight(48);
    component->SetSampleSteps(12);
    component->SetSeed(5'000'000'000);
    component->SetBatchCount(3);
    script([](recording::Script& s) { s.emits["txt2svg"] = {progress(1, 2), progress(2, 2)}; });

    runJob([&] { component->Text2Svg(QStringLiteral("a cat é"), QStringLiteral("dog")); });

    EXPECT_TRUE(component->Active());
    const std::vector<recording::Call> calls = engine->callsTo("txt2svg");
    ASSERT_EQ(calls.size(), 1u);
    // The setters that were not called appear as defaults: -1, 7, method 0, 20 and false. The
    // batch count of 3 appears nowhere in txt2svg's arguments.
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"ctx1", "a cat é", "dog", "-1", "7", "48", "48", "0", "12",
                                                       "5000000000", "null", text(0.9f), "20", "false", ""}));
    EXPECT_NE(calls[0].thread, uiThread);
    const std::vector<std::string> sequence = recorder.sequence();
    ASSERT_EQ(sequence.size(), 4u);
    EXPECT_EQ(sequence[0], "progress 1/2");
    EXPECT_EQ(sequence[1], "progress 2/2");
    // rfind with a start position of 0 returning 0 is a starts-with check.
    EXPECT_EQ(sequence[2].rfind("svg <svg ", 0), 0u) << sequence[2];
    // The view box comes from the 48 x 48 width and height.
    EXPECT_NE(sequence[2].find(R"(viewBox="0 0 48 48")"), std::string::npos);
    // The document is delivered by its own event, and OnComplete then carries no images.
    EXPECT_EQ(sequence[3], "complete 0");
    for (const Event& event : recorder.events)
        EXPECT_TRUE(event.onUIThread);
}

TEST(Text2SvgTest, WithoutTheOptionalFunctionFailsOnTheCallersThreadNamingTheEngine)
{
    // Loads a double that lacks txt2svg; no fixture is used, so the component is plain.
    LoadedEngineDouble engine(QStringLiteral(ENGINE_DOUBLE_NO_TXT2SVG_FILE));
    TFMXStableDiffusion component;
    EXPECT_FALSE(TFMXStableDiffusion::CanDrawSvg());
    try {
        component.Text2Svg(QStringLiteral("p"), QString());
        ADD_FAILURE() << "nothing thrown";
    } catch (const SDError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("The engine %1 cannot draw SVG (it has no txt2svg)")
                                       .arg(QLatin1StringView(SDLibraryFileName)));
    }
    // The job fails before activation, so no context is created and the component stays inactive.
    EXPECT_TRUE(engine->callsTo("new_sd_ctx").empty());
    EXPECT_FALSE(component.Active());
}

struct LayerJobCase {
    TSDLayer layer;
    const char* engineLayer;
    QRgb centre; // the double's pixel in the middle of the layer
    QRgb corner;
};

class Text2LayerTest : public ComponentTest, public ::testing::WithParamInterface<LayerJobCase> {};

TEST_P(Text2LayerTest, DeliversTheEnginesLayerWithItsAlpha)
{
    useValidModel();
    component->SetWidth(40);
    component->SetHeight(40);
    component->SetSampleSteps(12);
    // A negative seed must pass through as "-3".
    component->SetSeed(-3);
    component->SetBatchCount(3);

    runJob([&] { component->Text2Layer(QStringLiteral("a cat é"), QStringLiteral("dog"), GetParam().layer); });

    const std::vector<recording::Call> calls = engine->callsTo("txt2layer");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"ctx1", "a cat é", "dog", "-1", "7", "40", "40", "0", "12",
                                                       "-3", GetParam().engineLayer}));
    EXPECT_NE(calls[0].thread, uiThread);
    ASSERT_EQ(recorder.events.size(), 1u);
    const QList<QImage>& outputs = recorder.events[0].outputs;
    ASSERT_EQ(outputs.size(), 1);
    EXPECT_EQ(outputs[0].format(), QImage::Format_ARGB32);
    EXPECT_EQ(outputs[0].size(), QSize(40, 40));
    EXPECT_EQ(outputs[0].pixel(20, 20), GetParam().centre);
    // Only Background has an opaque corner; the other layers must keep a transparent corner, so
    // alpha survives the conversion.
    EXPECT_EQ(outputs[0].pixel(0, 0), GetParam().corner);
}

INSTANTIATE_TEST_SUITE_P(
    Layers, Text2LayerTest,
    ::testing::Values(LayerJobCase{TSDLayer::Icon, "0", qRgba(40, 40, 40, 255), qRgba(0, 0, 0, 0)},
                      LayerJobCase{TSDLayer::Background, "1", qRgba(200, 200, 200, 255), qRgba(200, 200, 200, 255)},
                      LayerJobCase{TSDLayer::Foreground, "2", qRgba(40, 40, 40, 255), qRgba(0, 0, 0, 0)},
                      LayerJobCase{TSDLayer::Monochrome, "3", qRgba(255, 255, 255, 255), qRgba(0, 0, 0, 0)}));

TEST_F(ComponentTest, Text2SvgLayerDeliversTheEnginesDocument)
{
    useValidModel();
    component->SetWidth(48);
    component->SetHeight(48);

    runJob([&] { component->Text2SvgLayer(QStringLiteral("p"), QString(), TSDLayer::Foreground); });

    const std::vector<recording::Call> calls = engine->callsTo("txt2svg_layer");
    ASSERT_EQ(calls.size(), 1u);
    // Foreground reaches txt2svg_layer as its last argument, "2".
    EXPECT_EQ(calls[0].args.back(), "2");
    const std::vector<std::string> sequence = recorder.sequence();
    ASSERT_EQ(sequence.size(), 2u);
    EXPECT_EQ(sequence[0].rfind("svg <svg ", 0), 0u) << sequence[0];
    EXPECT_EQ(sequence[1], "complete 0");
}

TEST_F(ComponentTest, AFailedLayerEndsTheJobWithItsReason)
{
    useValidModel();
    script([](recording::Script& s) { s.nullImages = true; });

    runJob([&] { component->Text2Layer(QStringLiteral("p"), QString(), TSDLayer::Icon); });

    // The layer job fails with a message specific to layers and then delivers an empty Complete.
    EXPECT_EQ(recorder.sequence(), (std::vector<std::string>{"error Stable Diffusion returned no layer", "complete 0"}));
}

class WithoutLayersTest : public ::testing::TestWithParam<const char*> {};

TEST_P(WithoutLayersTest, LayerJobsFailOnTheCallersThreadNamingTheEngine)
{
    // The parameter is a double file; the instantiation shows that both doubles lack txt2layer.
    LoadedEngineDouble engine(QString::fromUtf8(GetParam()));
    TFMXStableDiffusion component;
    EXPECT_FALSE(TFMXStableDiffusion::CanDrawLayers());
    const QString message =
        QStringLiteral("The engine %1 cannot draw layers (it has no txt2layer)").arg(QLatin1StringView(SDLibraryFileName));
    EXPECT_EQ(TFMXStableDiffusion::NoLayersMessage(), message);
    // Both layer entry points fail on this thread with the same message NoLayersMessage gives.
    for (const bool svg : {false, true}) {
        try {
            if (svg)
                component.Text2SvgLayer(QStringLiteral("p"), QString(), TSDLayer::Icon);
            else
                component.Text2Layer(QStringLiteral("p"), QString(), TSDLayer::Icon);
            ADD_FAILURE() << "nothing thrown";
        } catch (const SDError& error) {
            EXPECT_EQ(error.message(), message);
        }
    }
    EXPECT_TRUE(engine->callsTo("new_sd_ctx").empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, WithoutLayersTest,
                         ::testing::Values(ENGINE_DOUBLE_NO_LAYERS_FILE, ENGINE_DOUBLE_NO_TXT2SVG_FILE));

TEST_F(ComponentTest, SettingsAreReadWhenTheWorkerReachesTheEngine)
{
    useValidModel();
    script([](recording::Script& s) { s.emits["new_sd_ctx"] = {{recording::Emit::Log, 0, "loading"}}; });
    // The first event arrives during activation, before txt2img is called.
    component->SetOnLog([](TFMXStableDiffusion* sender, const QString&) { sender->SetSeed(77); });
    runJob([&] { component->Text2Image(QStringLiteral("p"), QStringLiteral("n"), nullptr); });
    // Argument 9 of txt2img is the seed.
    EXPECT_EQ(engine->callsTo("txt2img")[0].args[9], "77");
}

TEST_F(ComponentTest, ControlImageIsResizedInPlaceAndCentredBetweenTransparentBands)
{
    useValidModel();
    component->SetWidth(128);
    component->SetHeight(128);
    // A 300 x 200 picture fitted into 128 x 128 keeps its aspect: 128 wide and 200 x 128 / 300 =
    // 85.3 rows high, with about 21 transparent rows above and below.
    QImage control = filled(300, 200, qRgb(0xFF, 0x00, 0x00));

    runJob([&] { component->Text2Image(QStringLiteral("p"), QString(), &control); });

    ASSERT_EQ(control.size(), QSize(128, 128));
    EXPECT_EQ(control.format(), QImage::Format_ARGB32);
    int firstPictureRow = -1;
    int lastPictureRow = -1;
    for (int y = 0; y < 128; ++y) {
        const QRgb centre = control.pixel(64, y);
        // Transparent band pixels read as 0 and are skipped.
        if (centre == 0u)
            continue;
        EXPECT_EQ(centre, qRgb(0xFF, 0, 0)) << "row " << y;
        EXPECT_EQ(control.pixel(0, y), qRgb(0xFF, 0, 0)) << "row " << y;
        EXPECT_EQ(control.pixel(127, y), qRgb(0xFF, 0, 0)) << "row " << y;
        lastPictureRow = y;
        if (firstPictureRow < 0)
            firstPictureRow = y;
    }
    const int pictureHeight = lastPictureRow - firstPictureRow + 1;
    EXPECT_GE(pictureHeight, 85);
    EXPECT_LE(pictureHeight, 86);
    // The top and bottom bands differ by at most one row.
    EXPECT_LE(std::abs(firstPictureRow - (127 - lastPictureRow)), 1) << "the picture is not centred";

    const recording::Call call = engine->callsTo("txt2img")[0];
    EXPECT_EQ(call.args[11], "128x128x3");
    ASSERT_EQ(call.imageBytes[0].size(), 128u * 128u * 3u);
    // The 3-channel bytes drop alpha, so a transparent band pixel arrives as zero.
    EXPECT_EQ(call.imageBytes[0][0], 0) << "the band reaches the engine as black";
    // Row 64, column 64, at 3 bytes a pixel: (64 x 128 + 64) x 3 = 24768, where red is 0xFF and
    // green is 0.
    const size_t middle = (64 * 128 + 64) * 3;
    EXPECT_EQ(call.imageBytes[0][middle], 0xFF);
    EXPECT_EQ(call.imageBytes[0][middle + 1], 0);
}

TEST_F(ComponentTest, Image2ImagePassesTheEighteenArgumentsWithTheInputResized)
{
    useValidModel();
    component->SetStrength(0.5f);
    // 2^32 + 1, which must arrive as "4294967297".
    component->SetSeed((qint64(1) << 32) + 1);
    component->SetInputIdImagesPath(QStringLiteral("ids"));
    QImage input = filled(64, 64, qRgb(0x10, 0x20, 0x30));

    runJob([&] { component->Image2Image(QStringLiteral("p"), QStringLiteral("n"), &input, nullptr); });

    const std::vector<recording::Call> calls = engine->callsTo("img2img");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"ctx1", "512x512x3", "p", "n", "-1", "7", "512", "512", "0",
                                                       "20", "0.5", "4294967297", "1", "null", text(0.9f), "20",
                                                       "false", "ids"}));
    EXPECT_NE(calls[0].thread, uiThread);
    // The caller's image is resized in place, and its colour survives at the centre.
    EXPECT_EQ(input.size(), QSize(512, 512));
    EXPECT_EQ(input.pixel(256, 256), qRgb(0x10, 0x20, 0x30));
    ASSERT_EQ(calls[0].imageBytes[0].size(), 512u * 512u * 3u);
    EXPECT_EQ(calls[0].imageBytes[0][0], 0x10);

    ASSERT_EQ(recorder.of(Event::Complete).size(), 1u);
    EXPECT_EQ(recorder.of(Event::Complete)[0].outputs.size(), 1);
    EXPECT_TRUE(component->Active());
}

TEST_F(ComponentTest, Image2ImageWithoutInputFailsOnTheCallersThread)
{
    useValidModel();
    QImage control = filled(8, 8, qRgb(1, 2, 3));
    try {
        component->Image2Image(QStringLiteral("p"), QStringLiteral("n"), nullptr, &control);
        FAIL() << "no error";
    } catch (const SDError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Input Image can not be nil"));
    }
    // The nil input is rejected before activation and before any engine call.
    EXPECT_FALSE(component->Active());
    EXPECT_EQ(functionNamesSince(2), std::vector<std::string>{});
    // The control image is left at its size, so the check comes before any resizing.
    EXPECT_EQ(control.size(), QSize(8, 8));
}

TEST_F(ComponentTest, UpscalingLoadsItsOwnModelEachTimeAndLeavesTheComponentInactive)
{
    QImage input = filled(16, 8, qRgb(1, 2, 3));
    runJob([&] { component->UpscaleImage(&input, QStringLiteral("up é.bin"), 4); });
    // A null model path reaches new_upscaler_ctx as "", as created[1] shows.
    runJob([&] { component->UpscaleImage(&input, QString(), 2); });

    // Each job makes its own get_num_physical_cores, new_upscaler_ctx and upscale calls. The first
    // context is freed before the second is created.
    EXPECT_EQ(functionNamesSince(2),
              (std::vector<std::string>{"get_num_physical_cores", "new_upscaler_ctx", "upscale", "free_upscaler_ctx",
                                        "get_num_physical_cores", "new_upscaler_ctx", "upscale"}));
    const std::vector<recording::Call> created = engine->callsTo("new_upscaler_ctx");
    EXPECT_EQ(created[0].args, (std::vector<std::string>{"up é.bin", "4", "0"}));
    EXPECT_EQ(created[1].args, (std::vector<std::string>{"", "4", "0"}));
    const std::vector<recording::Call> upscales = engine->callsTo("upscale");
    EXPECT_EQ(upscales[0].args[1], "16x8x3");
    EXPECT_EQ(upscales[0].args[2], "4");
    EXPECT_EQ(engine->callsTo("free_upscaler_ctx")[0].args[0], upscales[0].args[0]);
    EXPECT_NE(upscales[0].thread, uiThread);
    // After both jobs, one upscaler context remains open.
    EXPECT_EQ(engine->openUpscalerContexts, 1);
    EXPECT_EQ(input.size(), QSize(16, 8)) << "upscaling does not resize its input";
    EXPECT_FALSE(component->Active());

    const std::vector<Event> completes = recorder.of(Event::Complete);
    ASSERT_EQ(completes.size(), 2u);
    ASSERT_EQ(completes[0].outputs.size(), 1);
    // The output size is the input times the factor: 16 x 8 times 4 gives 64 x 32, and times 2
    // gives 32 x 16.
    EXPECT_EQ(completes[0].outputs[0].size(), QSize(64, 32));
    EXPECT_EQ(completes[1].outputs[0].size(), QSize(32, 16));
}

TEST_F(ComponentTest, UpscalingReadsAPaddedCallerBitmapRowByRow)
{
    // The caller's bitmap over its own memory: 4 pixels a row in rows of 32 bytes.
    std::vector<uchar> memory(4 * 32, 0xEE);
    // Each 32-byte row uses only 16 bytes; the 0xEE padding after them must not reach the engine.
    QImage padded(memory.data(), 4, 4, 32, QImage::Format_ARGB32);
    std::vector<uint8_t> expected;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            padded.setPixel(x, y, qRgb(x, y, 7));
            // The expected engine input is packed RGB bytes with no padding and no alpha.
            expected.insert(expected.end(), {uint8_t(x), uint8_t(y), 7});
        }
    }
    runJob([&] { component->UpscaleImage(&padded, QStringLiteral("up.bin"), 2); });
    const std::vector<recording::Call> calls = engine->callsTo("upscale");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[1], "4x4x3");
    EXPECT_EQ(calls[0].imageBytes[0], expected);
}
