// Jobs on the real icon model, through the program's loader.

#include "LoadedNano.h"
#include "PictureComparison.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <tuple>

namespace {

// Value of every channel in the light background behind each icon; corner pixels are compared
// against it.
constexpr std::uint8_t kBackground = 0xF0;

using nano::testing::meanDifference;
using nano::testing::shrunk;

// Fixture that shares one loaded library and one opened model across the suite's tests, so the
// model is opened once. Tests never free context_; those needing a different or damaged model open
// their own context.
class NanoJobs : public ::testing::Test {
protected:
    // The library is loaded before the model is opened through it. On teardown the context is
    // freed before the LoadedNano is destroyed.
    static void SetUpTestSuite() {
        nano_ = std::make_unique<LoadedNano>();
        context_ = openModel(NANO_MODEL_FILE);
        // A failed ASSERT here only leaves this function, so SetUp repeats the check and every
        // test then fails rather than using a null context.
        ASSERT_NE(context_, nullptr) << "build the model with scripts/build-model first: " << NANO_MODEL_FILE;
    }
    static void TearDownTestSuite() {
        free_sd_ctx(context_);
        nano_.reset();
    }
    void SetUp() override {
        ASSERT_NE(context_, nullptr);
        // Each test sees only its own jobs' log lines and progress reports.
        recorder().logLines.clear();
        recorder().progress.clear();
    }

    static EngineRecorder& recorder() { return nano_->recorder; }

    // Defaults: 128x128, Euler ancestral, 20 steps, guidance 7, batch 1, no control image, empty
    // negative. The returned images are never freed by these tests.
    static sd_image_t* generate(const char* prompt, std::int64_t seed, int batch = 1, int width = 128,
                                int height = 128, sample_method_t method = EULER_A, int steps = 20,
                                const char* negative = "") {
        return txt2img(context_, prompt, negative, 0, 7.0f, width, height, method, steps, seed, batch,
                       nullptr, 0.9f, 20.0f, false, "");
    }

    // Copies width*height*channel bytes. Widening to size_t before multiplying keeps the product
    // in 64 bits, for example 1024*1024*3 = 3145728.
    static std::vector<std::uint8_t> bytesOf(const sd_image_t& image) {
        return {image.data, image.data + std::size_t{image.width} * image.height * image.channel};
    }

    static std::unique_ptr<LoadedNano> nano_;
    static sd_ctx_t* context_;
};

std::unique_ptr<LoadedNano> NanoJobs::nano_;
sd_ctx_t* NanoJobs::context_ = nullptr;

// A 128x128 RGB icon: its first byte is exact background, and more than a fifth of the 49152 bytes
// (9830) differ from it.
TEST_F(NanoJobs, DefaultJobMakesAnIconOverTheLightBackground) {
    const sd_image_t* image = generate("calculator", 7);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 128u);
    EXPECT_EQ(image->height, 128u);
    EXPECT_EQ(image->channel, 3u);
    const auto bytes = bytesOf(*image);
    EXPECT_EQ(bytes[0], kBackground);  // the corner is background, the icon is not
    const auto drawn = std::count_if(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != kBackground; });
    EXPECT_GT(drawn, static_cast<long>(bytes.size() / 5));
}

// Twelve steps give twelve reports numbered 1 to 12, each made on the test's own thread, so
// progress is reported during the call, not from another thread. The log must name the seed and
// the sampler, and every line must end in a newline.
TEST_F(NanoJobs, ReportsEveryStepOnTheCallingThreadAndEndsLogLinesWithABreak) {
    ASSERT_NE(generate("terminal", 3, 1, 128, 128, EULER_A, 12), nullptr);
    ASSERT_EQ(recorder().progress.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(recorder().progress[i].step, i + 1);
        EXPECT_EQ(recorder().progress[i].steps, 12);
        EXPECT_GE(recorder().progress[i].seconds, 0.0f);
        EXPECT_EQ(recorder().progress[i].thread, std::this_thread::get_id());
    }
    EXPECT_TRUE(recorder().logged("seed 3"));
    EXPECT_TRUE(recorder().logged("Euler ancestral"));
    for (const auto& [level, text] : recorder().logLines) EXPECT_EQ(text.back(), '\n') << text;
}

// Seed 11 twice gives identical bytes. Of seeds 12 to 15, at least two must differ from it; a few
// may coincide.
TEST_F(NanoJobs, SameSeedSameBytesAndOtherSeedsOtherIcons) {
    const auto first = bytesOf(*generate("calculator", 11));
    const auto again = bytesOf(*generate("calculator", 11));
    EXPECT_EQ(first, again);
    int different = 0;
    // The bool from != adds 0 or 1.
    for (std::int64_t seed = 12; seed < 16; ++seed) different += bytesOf(*generate("calculator", seed)) != first;
    EXPECT_GE(different, 2);
}

// Image k of a batch started at seed 40 equals a single job with seed 40+k. All three are copied
// before the later jobs run.
TEST_F(NanoJobs, BatchImageKUsesSeedPlusK) {
    const sd_image_t* batch = generate("web browser", 40, 3);
    ASSERT_NE(batch, nullptr);
    const std::vector<std::vector<std::uint8_t>> images = {bytesOf(batch[0]), bytesOf(batch[1]), bytesOf(batch[2])};
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bytesOf(*generate("web browser", 40 + k)), images[k]) << k;
}

// A batch starting at the largest int64 gives its second image the seed that wrapped to the
// smallest int64, rather than overflowing.
TEST_F(NanoJobs, BatchSeedsWrapAroundAtTheEndOfTheRange) {
    constexpr std::int64_t last = std::numeric_limits<std::int64_t>::max();
    const sd_image_t* batch = generate("web browser", last, 2);
    ASSERT_NE(batch, nullptr);
    const auto second = bytesOf(batch[1]);
    EXPECT_EQ(bytesOf(*generate("web browser", std::numeric_limits<std::int64_t>::min())), second);
}

// After a 128 job, the same prompt and seed at 1024 log that the last job's compositions are
// reused. Twenty progress reports still arrive, and the result, shrunk for comparison with the 128
// picture, differs by a mean under 2.
TEST_F(NanoJobs, SquareSizesDrawTheSameCompositionAtTheirSizeAndSampleOnce) {
    const auto at128 = bytesOf(*generate("piggy bank", 3));
    recorder().progress.clear();
    const sd_image_t* large = generate("piggy bank", 3, 1, 1024, 1024);
    ASSERT_NE(large, nullptr);
    EXPECT_TRUE(recorder().logged("the compositions of the last job"));
    EXPECT_EQ(recorder().progress.size(), 20u);  // reported, though nothing was sampled
    EXPECT_LT(meanDifference(shrunk(bytesOf(*large), 1024, 8), at128), 2.0);
    // At 16x16 the corner is background. Pixel (8, 8), bytes (8*16+8)*3 = 408 to 410, must be
    // drawn.
    const sd_image_t* small = generate("piggy bank", 3, 1, 16, 16);
    ASSERT_NE(small, nullptr);
    const auto bytes = bytesOf(*small);
    EXPECT_EQ(bytes[0], kBackground);
    EXPECT_NE(std::vector<std::uint8_t>(bytes.begin() + (8 * 16 + 8) * 3, bytes.begin() + (8 * 16 + 9) * 3),
              std::vector<std::uint8_t>(3, kBackground));
}

TEST_F(NanoJobs, SvgOfAJobDrawsLikeItsPicture) {
    using Txt2Svg = const char* (*)(sd_ctx_t*, const char*, const char*, int32_t, float, int32_t, int32_t,
                                    sample_method_t, int32_t, int64_t, const sd_image_t*, float, float, bool,
                                    const char*);
    // RTLD_NOLOAD only finds the library LoadedNano already loaded, never a second copy. dlclose
    // drops just this extra reference, so the symbol stays valid while nano_ holds the library.
    void* library = dlopen(nano_->libraryPath().c_str(), RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    const auto svgOf = reinterpret_cast<Txt2Svg>(dlsym(library, "txt2svg"));
    dlclose(library);
    ASSERT_NE(svgOf, nullptr);
    for (const char* prompt : {"piggy bank", "folder with a lock", "calculator"}) {
        constexpr int side = 256;
        // The SVG job uses the same prompt, seed, size and sampler as this picture, so both should
        // show one composition.
        const auto picture = bytesOf(*generate(prompt, 5, 1, side, side));
        const char* svg = svgOf(context_, prompt, "", 0, 7.0f, side, side, EULER_A, 20, 5, nullptr, 0.9f, 20.0f,
                                false, "");
        ASSERT_NE(svg, nullptr);
        // The SVG must declare the requested size both as its attributes and as its viewBox.
        EXPECT_NE(std::strstr(svg, "width=\"256\" height=\"256\" viewBox=\"0 0 256 256\""), nullptr);
        QSvgRenderer renderer{QByteArray(svg)};
        ASSERT_TRUE(renderer.isValid()) << prompt;
        QImage image(side, side, QImage::Format_RGB888);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        // Copied row by row because a QImage scan line may hold padding beyond side*3 bytes, which
        // would misalign a single copy.
        std::vector<std::uint8_t> drawn(picture.size());
        for (int y = 0; y < side; ++y)
            std::memcpy(&drawn[std::size_t(y) * side * 3], image.constScanLine(y), side * 3);
        EXPECT_LT(meanDifference(drawn, picture), 3.0) << prompt;
    }
}

// Upscaling the 128 icon by 4 must give 512x512, close to drawing at 512 but not identical. A
// difference above 0 shows it was resampled, not redrawn.
TEST_F(NanoJobs, UpscalerResamplesAndRefusesAResultOverItsBound) {
    upscaler_ctx_t* upscaler = new_upscaler_ctx(NANO_UPSCALER_DIR "/lanczos3.upscaler", 1, 0);
    ASSERT_NE(upscaler, nullptr);
    const auto drawnLarge = bytesOf(*generate("rocket", 9, 1, 512, 512));
    auto small = bytesOf(*generate("rocket", 9));
    const sd_image_t resampled = upscale(upscaler, sd_image_t{128, 128, 3, small.data()}, 4);
    ASSERT_NE(resampled.data, nullptr);
    EXPECT_EQ(resampled.width, 512u);
    EXPECT_EQ(resampled.height, 512u);
    const double difference = meanDifference(bytesOf(resampled), drawnLarge);
    EXPECT_GT(difference, 0.0);
    EXPECT_LT(difference, 8.0);

    recorder().logLines.clear();
    // 128*33 = 4224 a side is over the bound, so the call is refused and the log names the allowed
    // range.
    EXPECT_EQ(upscale(upscaler, sd_image_t{128, 128, 3, small.data()}, 33).data, nullptr);  // 4224 a side
    EXPECT_TRUE(recorder().logged("1..4096 pixels a side"));
    free_upscaler_ctx(upscaler);
}

// 64x200 is accepted at its own size. 7 wide, 1025 tall and 0x0 are each refused with a "refused"
// log line.
TEST_F(NanoJobs, OtherSizesAreResampledAndOutOfRangeSizesRefused) {
    const sd_image_t* image = generate("mail", 5, 1, 64, 200);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 64u);
    EXPECT_EQ(image->height, 200u);
    for (const auto& [width, height] : {std::pair{7, 128}, std::pair{128, 1025}, std::pair{0, 0}}) {
        recorder().logLines.clear();
        EXPECT_EQ(generate("mail", 5, 1, width, height), nullptr) << width << "x" << height;
        EXPECT_TRUE(recorder().logged("refused"));
    }
}

// The model with one byte changed in the middle term of its word index, which
// every lookup reads first: it opens, and a job hands over nothing and says why.
TEST_F(NanoJobs, DamageWhereAJobReadsFailsThatJob) {
    // The whole model is read into memory so one byte can be flipped and the result written as a
    // copy.
    std::ifstream in(NANO_MODEL_FILE, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Reads a 32-bit count at a byte offset in the host's byte order. It is widened to 64 bits so
    // the offset products below cannot wrap.
    const auto count = [&](std::size_t field) {
        std::uint32_t value;
        std::memcpy(&value, bytes.data() + field, sizeof value);
        return std::uint64_t{value};
    };
    // Header 64 bytes; sources 16 bytes each, symbols 40, terms 16; a term's posting count at 12.
    bytes[64 + count(28) * 16 + count(32) * 40 + count(36) / 2 * 16 + 12] ^= 1;
    QTemporaryDir dir;
    const std::string path = dir.filePath("damaged.ckpt").toStdString();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    // Opening still succeeds; the damage is only found when a job reads that page. The error names
    // the path and the checksum mismatch.
    sd_ctx_t* damaged = openModel(path);
    ASSERT_NE(damaged, nullptr);
    EXPECT_EQ(
        txt2img(damaged, "calculator", "", 0, 7.0f, 128, 128, EULER_A, 6, 1, 1, nullptr, 0.9f, 20.0f, false, ""),
        nullptr);
    // Freed before the log is checked, and the job's error must still be the last line, so freeing
    // a context must not log after it.
    free_sd_ctx(damaged);
    ASSERT_FALSE(recorder().logLines.empty());
    const auto& [level, text] = recorder().logLines.back();
    EXPECT_EQ(level, kNanoErrorLevel);
    EXPECT_NE(text.find(path + ": corrupt or changed since it was opened (page checksum mismatch)"),
              std::string::npos)
        << text;
}

// The model file cut short in place (its inode kept, as an install copying
// over it does) while a context holds it: the next job that reads what is
// gone hands over nothing and says why, for a symbol as for text set from a
// face's glyphs; nothing faults.
TEST_F(NanoJobs, ModelCutShortInPlaceFailsTheJobThatReadsIt) {
    std::ifstream in(NANO_MODEL_FILE, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // One symbol prompt and one text prompt. Each round writes a fresh copy, so the first round's
    // cut does not carry into the second.
    for (const char* prompt : {"pizza", "K"}) {
        SCOPED_TRACE(prompt);
        QTemporaryDir dir;
        const std::string path = dir.filePath("held.ckpt").toStdString();
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        sd_ctx_t* held = openModel(path);
        ASSERT_NE(held, nullptr);
        // A first job must succeed, showing the context worked while the file was whole.
        ASSERT_NE(txt2img(held, "calculator", "", 0, 7.0f, 128, 128, EULER_A, 6, 1, 1, nullptr, 0.9f, 20.0f, false, ""),
                  nullptr);

        // Opening with in|out|trunc empties the existing file and writes the first half back into
        // the same inode, rather than replacing the file.
        std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
        recorder().logLines.clear();
        EXPECT_EQ(txt2img(held, prompt, "", 0, 7.0f, 128, 128, EULER_A, 6, 1, 1, nullptr, 0.9f, 20.0f, false, ""),
                  nullptr);
        free_sd_ctx(held);
        ASSERT_FALSE(recorder().logLines.empty());
        const auto& [level, text] = recorder().logLines.back();
        EXPECT_EQ(level, kNanoErrorLevel);
        EXPECT_NE(text.find(path + ": changed since it was opened"), std::string::npos) << text;
    }
}

TEST_F(NanoJobs, UnknownPromptGivesAMonogramAndAWarningNamingItsWords) {
    // "zxqv wvut" is unknown, so the job still succeeds. The warning must quote both words and
    // name the monogram of their initials, ZW, and the image is described as the text "ZW".
    ASSERT_NE(generate("zxqv wvut", 1, 1, 128, 128, EULER_A, 6), nullptr);
    bool warned = false;
    for (const auto& [level, text] : recorder().logLines)
        warned |= level == kNanoWarnLevel && text.find("\"zxqv\", \"wvut\"") != std::string::npos &&
                  text.find("monogram ZW") != std::string::npos;
    EXPECT_TRUE(warned);
    EXPECT_TRUE(recorder().logged("image: \"ZW\" from "));
}

// Exactly one warning collects the unknown words from both the prompt and the negative, the
// unsupported style word and the dropped subject. It is compared whole, categories in this order,
// with its trailing newline.
TEST_F(NanoJobs, WordsNotUnderstoodAreNamedInOneWarning) {
    ASSERT_NE(generate("watercolor blorf fox, cat, dog, owl and bee", 2, 1, 128, 128, EULER_A, 6, "zzq"), nullptr);
    std::vector<std::string> warnings;
    for (const auto& [level, text] : recorder().logLines)
        if (level == kNanoWarnLevel && text.starts_with("Not understood: ")) warnings.push_back(text);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Not understood: unknown words \"blorf\", \"zzq\"; unsupported style words \"watercolor\"; "
                           "dropped subjects \"bee\"\n");
}

// The job still succeeds; the negative word it could not apply must be named.
TEST_F(NanoJobs, ANegativeThatCannotBeObeyedIsNamed) {
    ASSERT_NE(generate("pizza", 3, 1, 128, 128, EULER_A, 6, "pepperoni"), nullptr);
    EXPECT_TRUE(recorder().logged("Not understood: negative words not obeyed \"pepperoni\""));
}

// One expected subject: the prompt, the names the main symbol may carry, an optional second
// symbol, a negative prompt, and a fragment that must never appear.
struct Subject {
    const char* prompt;
    std::vector<const char*> names;  // one of them is the main symbol's name
    const char* badge = nullptr;     // a fragment of the badge's name, or null
    const char* negative = "";
    const char* absent = nullptr;    // a fragment the description never holds
};

class NanoSubjects : public NanoJobs, public ::testing::WithParamInterface<Subject> {};

// For seeds 0 to 3, the last "image: " log line is split at the first arrangement phrase. The part
// before it must contain one of the names, the badge must come after it, the absent fragment must
// appear nowhere, and one of four licence tags must be present.
TEST_P(NanoSubjects, EverySeedDrawsASymbolOfTheSubjectAndNamesItsSourceAndLicence) {
    for (std::int64_t seed = 0; seed < 4; ++seed) {
        recorder().logLines.clear();
        ASSERT_NE(generate(GetParam().prompt, seed, 1, 128, 128, EULER_A, 20, GetParam().negative), nullptr);
        std::string described;
        for (const auto& [level, text] : recorder().logLines)
            if (text.starts_with("image: ")) described = text;
        // The second symbol follows the main one's text, however arranged.
        std::size_t second = std::string::npos;
        // The minimum keeps the earliest phrase found. If none is found, second stays npos and
        // substr takes the whole line.
        for (const char* arranged : {" with the badge ", " holding ", " under ", " beside "})
            second = std::min(second, described.find(arranged));
        const std::string main = described.substr(0, second);
        EXPECT_TRUE(std::any_of(GetParam().names.begin(), GetParam().names.end(),
                                [&](const char* name) { return main.find(name) != std::string::npos; }))
            << described;
        if (GetParam().badge) {
            ASSERT_NE(second, std::string::npos) << described;
            EXPECT_NE(described.find(GetParam().badge, second), std::string::npos) << described;
        }
        if (GetParam().absent) {
            EXPECT_EQ(described.find(GetParam().absent), std::string::npos) << described;
        }
        EXPECT_TRUE(described.find("(OFL-1.1)") != std::string::npos || described.find("(MIT)") != std::string::npos ||
                    described.find("(Apache-2.0)") != std::string::npos ||
                    described.find("(BSD-3-Clause)") != std::string::npos)
            << described;
    }
}

// Cases are named by index because the prompts hold spaces and quotes, which test names may not
// contain.
INSTANTIATE_TEST_SUITE_P(
    Everyday, NanoSubjects,
    ::testing::Values(Subject{"piggy bank", {"piggy", "pig-money"}},
                      Subject{"pizza", {"\"pizza\""}},
                      Subject{"shopping cart", {"cart"}},
                      Subject{"padlock", {"lock"}},
                      Subject{"folder with a lock", {"folder"}, "lock"},
                      // two things as the words relate them, the first drawn is the one behind or around
                      Subject{"heart inside a speech bubble", {"message", "bubble", "balloon", "chat", "comment"}, "heart"},
                      Subject{"cat sitting on a laptop", {"laptop"}, "cat"},
                      Subject{"magnifier over a document", {"file", "page", "document"}, "magnif"},
                      // style phrases style the subject
                      Subject{"line art rocket", {"rocket"}, nullptr, "", "Noto"},
                      Subject{"dark mode terminal", {"terminal", "console"}, nullptr, "", ", light"},
                      Subject{"voice recorder", {"microphone"}},
                      // negatives remove tiles and other forms of the subject
                      Subject{"house", {"no tile"}, nullptr, "tile", "houses"},
                      Subject{"owl", {"no tile"}, nullptr, "background"},
                      Subject{"house", {"\"house\""}, nullptr, "houses"},
                      Subject{"print", {"printer"}},                         // the drawable sense
                      Subject{"goldfish", {"fish"}},                         // a hypernym
                      Subject{"translator", {"translat", "language", "globe"}},       // a derived form
                      Subject{"teamwork", {"user", "account", "people", "bust", "handshake"}},
                      Subject{"orange square fox", {"\"fox"}, nullptr, "", "square\" from"},
                      Subject{"dark camera", {"camera"}, nullptr, "", "light,"},
                      Subject{"Schmetterling", {"butterfly"}},               // another language
                      Subject{"car", {"car"}, nullptr, "red", "automobile"}, // the red car emoji
                      // Text, set in a face the seed chooses among those the style words allow.
                      Subject{"K", {"image: \"K\" from "}},
                      Subject{"initials AB", {"image: \"AB\" from "}},
                      Subject{"letters JS", {"image: \"JS\" from "}},
                      Subject{"\"GO\"", {"image: \"GO\" from "}},
                      Subject{"serif R", {"image: \"R\" from Roboto Slab Bold (serif"}},
                      Subject{"mono number 42", {"image: \"42\" from Go Mono Bold (mono"}},
                      Subject{"a leaf with the letter G", {"leaf"}, "\"G\" from "},
                      Subject{"JS on a document", {"image: \"JS\" from "}, "\""},
                      // refused text: a symbol of text stands for it, never a question mark
                      Subject{"the word HELLO", {"image: \"text\" from "}}),
    [](const ::testing::TestParamInfo<Subject>& info) { return "Case" + std::to_string(info.index); });

// A control image given to a context without ControlNet is ignored: the job still returns an icon
// and logs a warning.
TEST_F(NanoJobs, ControlImageWithoutControlNetIsIgnoredWithAWarning) {
    std::vector<std::uint8_t> pixels(128 * 128 * 3, 0);
    const sd_image_t control{128, 128, 3, pixels.data()};
    ASSERT_NE(txt2img(context_, "calendar", "", 0, 7.0f, 128, 128, EULER_A, 4, 1, 1, &control, 0.9f, 20.0f,
                      false, ""),
              nullptr);
    bool warned = false;
    for (const auto& [level, text] : recorder().logLines)
        warned |= level == kNanoWarnLevel && text.find("control image ignored") != std::string::npos;
    EXPECT_TRUE(warned);
}

// At strength 0.25, 20 steps run only 20*0.25 = 5, and the result must equal its input icon byte
// for byte.
TEST_F(NanoJobs, Img2ImgAtLowStrengthKeepsItsInputIcon) {
    const auto start = bytesOf(*generate("calendar", 21));
    std::vector<std::uint8_t> input = start;
    const sd_image_t init{128, 128, 3, input.data()};
    recorder().progress.clear();
    const sd_image_t* result = img2img(context_, init, "calendar", "", 0, 7.0f, 128, 128, EULER, 20, 0.25f, 99,
                                       1, nullptr, 0.9f, 20.0f, false, "");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(recorder().progress.size(), 5u);
    EXPECT_EQ(bytesOf(*result), start);
}

// "red" must be logged as a colour word and chosen as the palette. More than a twentieth of the
// 16384 pixels (819) must have red above both green and blue by more than 60.
TEST_F(NanoJobs, ColourWordChoosesThePalette) {
    const sd_image_t* image = generate("red folder", 8);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(recorder().logged("colour word \"red\""));
    EXPECT_TRUE(recorder().logged("; red "));
    const auto bytes = bytesOf(*image);
    int red = 0;
    // The bytes are promoted to int before adding 60, so the sum cannot wrap at 255.
    for (std::size_t p = 0; p < bytes.size(); p += 3) red += bytes[p] > bytes[p + 1] + 60 && bytes[p] > bytes[p + 2] + 60;
    EXPECT_GT(red, static_cast<int>(bytes.size() / 3 / 20));
}

// Over six seeds, none of the three colours named in the negative is ever logged as the chosen
// palette.
TEST_F(NanoJobs, NegativeColourKeepsThatPaletteAway) {
    for (std::int64_t seed = 0; seed < 6; ++seed) {
        recorder().logLines.clear();
        ASSERT_NE(generate("calendar", seed, 1, 128, 128, EULER_A, 20, "blue, purple, red"), nullptr);
        EXPECT_FALSE(recorder().logged("; blue ") || recorder().logged("; purple ") || recorder().logged("; red "));
    }
}

// Eight samplers, each on the shared context and on one opened with CUDA_RNG and KARRAS. Every job
// must produce an icon with a background corner, and the log must name the Karras schedule and the
// Philox generator.
TEST_F(NanoJobs, EverySamplerOnBothSchedulesAndGeneratorsProducesAnIcon) {
    const sample_method_t methods[] = {EULER_A, EULER, HEUN, DPM2, DPMPP2S_A, DPMPP2M, DPMPP2Mv2, LCM};
    sd_ctx_t* karrasPhilox = openModel(NANO_MODEL_FILE, CUDA_RNG, KARRAS);
    ASSERT_NE(karrasPhilox, nullptr);
    for (sd_ctx_t* context : {context_, karrasPhilox})
        for (sample_method_t method : methods) {
            const sd_image_t* image = txt2img(context, "music player", "", 0, 7.0f, 128, 128, method, 10, 4, 1,
                                              nullptr, 0.9f, 20.0f, false, "");
            ASSERT_NE(image, nullptr) << method;
            EXPECT_EQ(image->data[0], kBackground) << method;
        }
    EXPECT_TRUE(recorder().logged("Karras schedule"));
    EXPECT_TRUE(recorder().logged("Philox"));
    free_sd_ctx(karrasPhilox);
}

}  // namespace
