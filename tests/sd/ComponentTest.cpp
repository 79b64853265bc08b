// The component's settings, construction, activation and destruction.

#include "SDTestSupport.h"

#include "SDError.h"

#include <QVariant>

using recording::text;

namespace {

// Activates the component and returns the message of the SDError this throws, or an empty string
// when activation succeeds; other exception types propagate to the test.
QString activationError(TFMXStableDiffusion& component)
{
    try {
        component.SetActive(true);
    } catch (const SDError& error) {
        return error.message();
    }
    return {};
}

// Formats a pointer with recording::text, the form in which the expected call arguments are
// compared.
std::string pointerText(const void* pointer)
{
    return text(pointer);
}

} // namespace

// Every declared property of TFMXStableDiffusion is listed with its default. Counting properties
// past the base class's offset makes a newly added property fail this test until it is listed
// here. The check compares metatypes as well as values, so, for example, Seed must hold a qint64
// and CfgScale a float.
TEST_F(ComponentTest, StartsWithTheInitialValues)
{
    const std::vector<std::pair<const char*, QVariant>> initial = {
        {"Active", false},
        {"ModelPath", QString()},
        {"VAEPath", QString()},
        {"TAESDPath", QString()},
        {"ControlNetPath", QString()},
        {"LoraDir", QString()},
        {"EmbedDir", QString()},
        {"StackedIdEmbedDir", QString()},
        {"VaeTiling", false},
        {"Threads", 0},
        {"RngType", QVariant::fromValue(CUDA_RNG)},
        {"Schedule", QVariant::fromValue(DEFAULT)},
        {"KeepClipCpu", false},
        {"KeepControlnetOnCpu", false},
        {"KeepVaeOnCpu", false},
        {"Width", 512},
        {"Height", 512},
        {"ClipSkip", -1},
        {"CfgScale", 7.0f},
        {"SampleMethod", QVariant::fromValue(EULER_A)},
        {"SampleSteps", 20},
        {"Seed", qint64(0)},
        {"BatchCount", 1},
        {"ControlStrength", 0.9f},
        {"StyleStrength", 20.0f},
        {"Strength", 0.75f},
        {"NormalizeInput", false},
        {"InputIdImagesPath", QString()},
    };
    const TestComponent fresh;
    const QMetaObject& meta = TFMXStableDiffusion::staticMetaObject;
    EXPECT_EQ(meta.propertyCount() - meta.propertyOffset(), int(initial.size()));
    for (const auto& [name, value] : initial) {
        SCOPED_TRACE(name);
        const QVariant actual = fresh.property(name);
        EXPECT_EQ(actual.metaType(), value.metaType());
        EXPECT_EQ(actual, value);
    }
    // None of the four event handlers is set on a fresh component.
    EXPECT_FALSE(fresh.OnLog() || fresh.OnProgress() || fresh.OnComplete() || fresh.OnError());
}

// Values are written by name through the meta-object system, some as plain ints or a double where
// the property holds an enum or a float. This checks that setProperty converts them, and the
// getters then show the converted values.
TEST_F(ComponentTest, PropertiesCanBeWrittenByName)
{
    const std::vector<std::pair<const char*, QVariant>> written = {
        {"ModelPath", QStringLiteral("m")}, {"Threads", 6},       {"RngType", int(STD_DEFAULT_RNG)},
        {"Schedule", int(KARRAS)},          {"CfgScale", 4.5},    {"SampleMethod", int(LCM)},
        {"Seed", qint64(1) << 40},          {"KeepVaeOnCpu", true},
    };
    for (const auto& [name, value] : written) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(component->setProperty(name, value));
    }
    EXPECT_EQ(component->ModelPath(), QStringLiteral("m"));
    EXPECT_EQ(component->Threads(), 6);
    EXPECT_EQ(component->RngType(), STD_DEFAULT_RNG);
    EXPECT_EQ(component->Schedule(), KARRAS);
    EXPECT_EQ(component->CfgScale(), 4.5f);
    EXPECT_EQ(component->SampleMethod(), LCM);
    EXPECT_EQ(component->Seed(), qint64(1) << 40);
    EXPECT_TRUE(component->KeepVaeOnCpu());
}

// The fixture's construction must have made exactly these two engine calls. Each passes the
// matching static callback and the component itself as the second argument.
TEST_F(ComponentTest, ConstructionRegistersBothCallbacksWithItself)
{
    const std::vector<recording::Call> calls = engine->callsTo("sd_set_log_callback");
    ASSERT_EQ(engine->functionNames(),
              (std::vector<std::string>{"sd_set_log_callback", "sd_set_progress_callback"}));
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{pointerText(reinterpret_cast<const void*>(&SDLogCallback)),
                                                       pointerText(component.get())}));
    EXPECT_EQ(engine->callsTo("sd_set_progress_callback")[0].args,
              (std::vector<std::string>{pointerText(reinterpret_cast<const void*>(&SDProgressCallback)),
                                        pointerText(component.get())}));
}

// The fixture's component has already made its registration calls; a design-mode component must
// add none to that count.
TEST_F(ComponentTest, DesignModeRegistersNothing)
{
    const size_t before = engine->functionNames().size();
    TFMXStableDiffusion designed(nullptr, true);
    EXPECT_EQ(engine->functionNames().size(), before);
}

// Without the fixture nothing has loaded the library, so SDLibHandle starts null and design mode
// must leave it so.
TEST(DesignModeTest, LoadsNoLibrary)
{
    ASSERT_EQ(SDLibHandle, nullptr);
    TFMXStableDiffusion designed(nullptr, true);
    EXPECT_EQ(SDLibHandle, nullptr);
}

// Pointing the library path at a folder that does not exist makes construction throw SDError. The
// owner must then have no children, so a half-built component is not left attached to it. The path
// is cleared afterwards so later tests load normally.
TEST(ConstructionTest, AMissingLibraryFailsTheConstruction)
{
    SDLibPath = QStringLiteral("/nonexistent/");
    QObject owner;
    EXPECT_THROW(TFMXStableDiffusion{&owner}, SDError);
    EXPECT_TRUE(owner.children().isEmpty());
    SDLibPath.clear();
}

// arrange changes the component's settings, and creates files through the test, before activation;
// error is the exact message SetActive must throw.
struct ActivationCase {
    const char* name;
    std::function<void(TFMXStableDiffusion&, class ActivationTest&)> arrange;
    const char* error; // empty: activation succeeds
};

// Re-exports the fixture's protected helpers as public so that the case table's lambdas, which are
// not members, can call them.
class ActivationTest : public ComponentTest, public ::testing::WithParamInterface<ActivationCase> {
public:
    using ComponentTest::createDirectory;
    using ComponentTest::createFile;
    using ComponentTest::missing;
    using ComponentTest::script;
};

// useValidModel runs first so that each case changes only the paths it tests. A context is
// requested only when every path check passes, whether the engine then returns a context or a null
// one. The component stays inactive whenever activation throws.
TEST_P(ActivationTest, TestsThePathsInOrder)
{
    useValidModel();
    GetParam().arrange(*component, *this);
    const QString expected = QString::fromLatin1(GetParam().error);
    EXPECT_EQ(activationError(*component), expected);
    EXPECT_EQ(component->Active(), expected.isEmpty());
    const bool contextRequested = expected.isEmpty() || expected == "Failed to init Stable Diffusion";
    EXPECT_EQ(engine->callsTo("new_sd_ctx").size(), contextRequested ? 1u : 0u);
}

// The case order fixes the order of the checks: model, then VAE before TAESD and ControlNet, then
// the Lora, Embed and StackedIdEmbed directories, with file checks before directory checks. Paths
// are tested as stored, so a leading or trailing space makes an existing file fail, while a path
// of only whitespace counts as unset.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActivationTest,
    ::testing::Values(
        ActivationCase{"AllOptionalPathsUnset", [](auto&, auto&) {}, ""},
        ActivationCase{"EmptyModelPath", [](auto& c, auto&) { c.SetModelPath({}); }, "Model File does not exist"},
        ActivationCase{"ModelPathNamesADirectory", [](auto& c, auto& t) { c.SetModelPath(t.createDirectory("m")); },
                       "Model File does not exist"},
        ActivationCase{"ModelPathIsTestedUntrimmed",
                       [](auto& c, auto&) { c.SetModelPath(c.ModelPath() + QStringLiteral(" ")); },
                       "Model File does not exist"},
        ActivationCase{"BlankVaePathCountsAsUnset", [](auto& c, auto&) { c.SetVAEPath(QStringLiteral(" \t\n")); }, ""},
        ActivationCase{"VaeBeforeTaesd",
                       [](auto& c, auto& t) {
                           // Both paths are missing, but the expected message names only the VAE,
                           // so the VAE is checked first.
                           c.SetVAEPath(t.missing("vae"));
                           c.SetTAESDPath(t.missing("taesd"));
                       },
                       "Vae Model File does not exist"},
        ActivationCase{"SetPathIsTestedUntrimmed",
                       [](auto& c, auto& t) { c.SetVAEPath(QStringLiteral(" ") + t.createFile("vae")); },
                       "Vae Model File does not exist"},
        ActivationCase{"FileTestsBeforeDirectoryTests",
                       [](auto& c, auto& t) {
                           // TAESD is a file setting and Lora a directory setting; only the TAESD
                           // error is reported.
                           c.SetTAESDPath(t.missing("taesd"));
                           c.SetLoraDir(t.missing("lora"));
                       },
                       "TAESDPath Model File does not exist"},
        ActivationCase{"ControlNetBeforeLora",
                       [](auto& c, auto& t) {
                           // Both are missing; only the ControlNet error is reported, so it
                           // precedes the directory checks.
                           c.SetControlNetPath(t.missing("cn"));
                           c.SetLoraDir(t.missing("lora"));
                       },
                       "ControlNet Model File does not exist"},
        ActivationCase{"LoraDirNamingAFile", [](auto& c, auto& t) { c.SetLoraDir(t.createFile("lora")); },
                       "Lora directory does not exist"},
        ActivationCase{"EmbedBeforeStackedIdEmbed",
                       [](auto& c, auto& t) {
                           // Embed is checked before StackedIdEmbed, so only its message appears.
                           c.SetEmbedDir(t.missing("embed"));
                           c.SetStackedIdEmbedDir(t.missing("stacked"));
                       },
                       "Embed directory does not exist"},
        ActivationCase{"MissingStackedIdEmbedDir", [](auto& c, auto& t) { c.SetStackedIdEmbedDir(t.missing("s")); },
                       "StackedIdEmbed directory does not exist"},
        ActivationCase{"EngineRefusesTheContext",
                       [](auto&, auto& t) { t.script([](recording::Script& s) { s.nullContext = true; }); },
                       "Failed to init Stable Diffusion"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ContextArgumentsCase {
    const char* name;
    bool allSet;
};

class ContextArgumentsTest : public ComponentTest, public ::testing::WithParamInterface<ContextArgumentsCase> {};

// Defaults sets only the model path, with the engine scripted to report 12 physical cores, so a
// Threads value of 0 is replaced by 12. In AllSet, a Threads value of 6 is passed as is and
// get_num_physical_cores is never called.
TEST_P(ContextArgumentsTest, PassesTheSeventeenArgumentsInOrder)
{
    script([](recording::Script& s) { s.physicalCores = 12; });
    // Set paths reach the engine exactly as stored, blanks included.
    const QString model = createFile(QStringLiteral(" model é.ckpt "));
    component->SetModelPath(model);
    // Order: the seven paths (unset ones empty), then three booleans, the thread count and three
    // integers, then three more booleans. The AllSet values show that the second boolean follows
    // VaeTiling, and the last two integers follow RngType (1 to 0) and Schedule (0 to 2). The
    // final booleans follow KeepClipCpu, KeepControlnetOnCpu and KeepVaeOnCpu.
    std::vector<std::string> expected = {model.toStdString(), "", "", "", "", "", "",
                                         "false", "false", "false", "12", "0", "1", "0", "false", "false", "false"};
    if (GetParam().allSet) {
        const QString vae = createFile(QStringLiteral("vae "));
        const QString taesd = createFile(QStringLiteral("taesd"));
        const QString controlNet = createFile(QStringLiteral("cn"));
        const QString lora = createDirectory(QStringLiteral("lora"));
        const QString embed = createDirectory(QStringLiteral("embed"));
        const QString stacked = createDirectory(QStringLiteral("stacked"));
        component->SetVAEPath(vae);
        component->SetTAESDPath(taesd);
        component->SetControlNetPath(controlNet);
        component->SetLoraDir(lora);
        component->SetEmbedDir(embed);
        component->SetStackedIdEmbedDir(stacked);
        component->SetVaeTiling(true);
        component->SetThreads(6);
        component->SetRngType(STD_DEFAULT_RNG);
        component->SetSchedule(KARRAS);
        component->SetKeepClipCpu(true);
        component->SetKeepVaeOnCpu(true);
        expected = {model.toStdString(), vae.toStdString(), taesd.toStdString(), controlNet.toStdString(),
                    lora.toStdString(), embed.toStdString(), stacked.toStdString(),
                    "false", "true", "false", "6", "0", "0", "2", "true", "false", "true"};
    }
    component->SetActive(true);

    const std::vector<recording::Call> calls = engine->callsTo("new_sd_ctx");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args, expected);
    EXPECT_EQ(engine->callsTo("get_num_physical_cores").size(), GetParam().allSet ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ContextArgumentsTest,
                         ::testing::Values(ContextArgumentsCase{"Defaults", false}, ContextArgumentsCase{"AllSet", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only changes of Active reach the engine; the repeated writes add nothing. After the two
// registration calls, the record holds one core-count query, one context creation and one free of
// the context the recording engine named ctx1, so no context stays open.
TEST_F(ComponentTest, WritingTheSameActiveValueDoesNothing)
{
    useValidModel();
    component->SetActive(true);
    component->SetActive(true);
    component->SetActive(false);
    component->SetActive(false);
    EXPECT_EQ(functionNamesSince(2), (std::vector<std::string>{"get_num_physical_cores", "new_sd_ctx", "free_sd_ctx"}));
    EXPECT_EQ(engine->callsTo("free_sd_ctx")[0].args, std::vector<std::string>{"ctx1"});
    EXPECT_EQ(engine->openContexts, 0);
}

// The upscale job creates an upscaler context beside the diffusion context. The first argument of
// the upscale call is that context, which destruction must free.
TEST_F(ComponentTest, DestructionFreesBothContextsThenWithdrawsTheRegistration)
{
    useValidModel();
    component->SetActive(true);
    QImage input(4, 4, QImage::Format_ARGB32);
    runJob([&] { component->UpscaleImage(&input, QStringLiteral("up.bin"), 2); });
    const std::string upscaler = engine->callsTo("upscale")[0].args[0];
    const size_t before = engine->functionNames().size();

    // Destruction must free the diffusion context, then the upscaler context. Only then does it
    // register both callbacks again, this time with a null second argument in place of the
    // destroyed component.
    component.reset();

    EXPECT_EQ(functionNamesSince(before), (std::vector<std::string>{"free_sd_ctx", "free_upscaler_ctx",
                                                                    "sd_set_log_callback", "sd_set_progress_callback"}));
    EXPECT_EQ(engine->callsTo("free_upscaler_ctx")[0].args, std::vector<std::string>{upscaler});
    EXPECT_EQ(engine->callsTo("sd_set_log_callback").back().args[1], "null");
    EXPECT_EQ(engine->callsTo("sd_set_progress_callback").back().args[1], "null");
    EXPECT_EQ(engine->openContexts, 0);
    EXPECT_EQ(engine->openUpscalerContexts, 0);
}
