// The nano library through the program's loader, without the icon model.

#include "LoadedNano.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <tuple>

namespace {

// Fixture giving each test its own loaded library and a temporary directory; QTemporaryDir deletes
// the directory with the fixture, so files written by one test never reach another.
class NanoInterface : public ::testing::Test {
protected:
    // Its recorder collects every line the library logs, as (level, text) pairs; tests read the
    // last pair to check how a failure was reported.
    LoadedNano nano;
    QTemporaryDir files;

    // Writes the bytes verbatim in binary mode and returns the full path. The stream is a
    // temporary, so it is flushed and closed before the path is handed to the library.
    std::string writeFile(const std::string& name, const std::string& bytes) {
        const std::string path = files.filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

// Each parameter is a case name, which also names the file and the generated test, plus the file's
// contents.
class UnusableModel : public NanoInterface,
                      public ::testing::WithParamInterface<std::tuple<const char*, std::string>> {};

// Every unusable file must make openModel return null and leave, as the last log line, an error
// that names the path and ends in a newline.
TEST_P(UnusableModel, GivesANullContextAndAnErrorLine) {
    const auto& [name, bytes] = GetParam();
    // The "missing" case points at a path never written, so the open fails because the file is
    // absent rather than because of its contents.
    const std::string path = std::string(name) == "missing" ? files.filePath("none.ckpt").toStdString()
                                                            : writeFile(name, bytes);
    EXPECT_EQ(openModel(path), nullptr);
    ASSERT_FALSE(nano.recorder.logLines.empty());
    const auto& [level, text] = nano.recorder.logLines.back();
    EXPECT_EQ(level, kNanoErrorLevel);
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
}

// Cases run from no file, through zero bytes and another format's file, to headers cut short or
// declaring more than the file or engine can hold. The explicit lengths keep the embedded zero
// bytes, which would otherwise end each literal at its first "\x00".
INSTANTIATE_TEST_SUITE_P(
    Files, UnusableModel,
    ::testing::Values(std::make_tuple("missing", std::string()),
                      std::make_tuple("empty", std::string()),
                      std::make_tuple("foreign", std::string("\x89PNG\r\n\x1a\n and more bytes")),
                      std::make_tuple("truncated", std::string("NANOICON\x01\x00\x00\x00\x80", 13)),
                      // A current header: pictures 128, latent side 16, one source and
                      // 100,000,000 symbols in 64 bytes.
                      std::make_tuple("hostile", std::string("NANOICON"
                                                             "\x04\x00\x00\x00\x80\x00\x00\x00"
                                                             "\x10\x00\x00\x00\xF0\xF0\xF0\x00"
                                                             "\x00\x00\x00\x00\x01\x00\x00\x00"
                                                             "\x00\xE1\xF5\x05\x00\x00\x00\x00"
                                                             "\x00\x00\x00\x00\x00\x00\x00\x00"
                                                             "\x00\x00\x00\x00\x00\x00\x00\x00"
                                                             "\x00\x00\x00\x00\x00\x00\x00\x00",
                                                             64)),
                      // Sides in range for the arithmetic but not ones the engine works at:
                      // pictures 4096, latent side 512.
                      std::make_tuple("hugeSides", std::string("NANOICON"
                                                               "\x04\x00\x00\x00\x00\x10\x00\x00"
                                                               "\x00\x02\x00\x00\xF0\xF0\xF0\x00"
                                                               "\x00\x00\x00\x00\x01\x00\x00\x00"
                                                               "\x00\x00\x00\x00\x00\x00\x00\x00"
                                                               "\x00\x00\x00\x00\x00\x00\x00\x00"
                                                               "\x00\x00\x00\x00\x00\x00\x00\x00"
                                                               "\x00\x00\x00\x00\x00\x00\x00\x00",
                                                               64))),
    [](const auto& info) { return std::string(std::get<0>(info.param)); });

// Clears pixels, fills it with width*height copies of one pixel, and returns an image that borrows
// pixels.data(). The channel count is the pixel's length, so {30, 140, 250} over 5x3 gives 3
// channels and 45 bytes. The vector must outlive the image and must not be resized while the image
// is in use.
sd_image_t flatImage(std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t height,
                     std::vector<std::uint8_t> pixel) {
    pixels.clear();
    for (std::uint32_t p = 0; p < width * height; ++p) pixels.insert(pixels.end(), pixel.begin(), pixel.end());
    return {width, height, static_cast<std::uint32_t>(pixel.size()), pixels.data()};
}

// A uniform image must stay exactly uniform under both filters, for 3 and 4 channels. Factor 4
// turns 5x3 into 20x12, and every output byte must equal the input pixel exactly.
TEST_F(NanoInterface, UpscalerKeepsAFlatImageFlat) {
    for (const char* filter : {"filter lanczos3\n", "filter mitchell 0.333333 0.333333\n"}) {
        upscaler_ctx_t* upscaler =
            new_upscaler_ctx(writeFile("x.nup", std::string("nano-upscaler 1\n") + filter).c_str(), 2, 0);
        ASSERT_NE(upscaler, nullptr) << filter;
        std::vector<std::uint8_t> pixels;
        // Both pixel sizes reuse one buffer; flatImage clears it, and the previous input is no
        // longer read.
        for (const auto& pixel : {std::vector<std::uint8_t>{30, 140, 250}, std::vector<std::uint8_t>{30, 140, 250, 77}}) {
            const sd_image_t input = flatImage(pixels, 5, 3, pixel);
            const sd_image_t result = upscale(upscaler, input, 4);
            ASSERT_NE(result.data, nullptr);
            EXPECT_EQ(result.width, 20u);
            EXPECT_EQ(result.height, 12u);
            ASSERT_EQ(result.channel, input.channel);
            std::vector<std::uint8_t> expected;
            flatImage(expected, 20, 12, pixel);
            EXPECT_TRUE(std::equal(expected.begin(), expected.end(), result.data)) << filter;
        }
        free_upscaler_ctx(upscaler);
    }
}

TEST_F(NanoInterface, ShippedUpscalerFilesOpen) {
    for (const char* name : {"lanczos3.upscaler", "mitchell.upscaler"}) {
        upscaler_ctx_t* upscaler = new_upscaler_ctx((std::string(NANO_UPSCALER_DIR) + "/" + name).c_str(), 1, 0);
        EXPECT_NE(upscaler, nullptr) << name;
        free_upscaler_ctx(upscaler);
    }
}

// A 50x2 input: factor 81 gives 4050 a side and is accepted, factor 82 gives 4100. Factor 0 would
// give an empty result, and 4000000000 times 50 does not fit in 32 bits. All three must be
// refused.
TEST_F(NanoInterface, UpscaleRefusesFactorZeroAndOversizedResults) {
    upscaler_ctx_t* upscaler = new_upscaler_ctx(writeFile("l.nup", "nano-upscaler 1\nfilter lanczos3\n").c_str(), 1, 0);
    ASSERT_NE(upscaler, nullptr);
    std::vector<std::uint8_t> pixels;
    // 81 times 50 pixels lies within 4096 a side, 82 times does not.
    const sd_image_t input = flatImage(pixels, 50, 2, {1, 2, 3});
    for (std::uint32_t factor : {0u, 82u, 4000000000u}) {
        // Cleared each round, so "refused" must come from this call's own log line.
        nano.recorder.logLines.clear();
        EXPECT_EQ(upscale(upscaler, input, factor).data, nullptr) << factor;
        EXPECT_TRUE(nano.recorder.logged("refused")) << factor;
    }
    EXPECT_NE(upscale(upscaler, input, 81).data, nullptr);
    free_upscaler_ctx(upscaler);
}

// Three failure routes: a path that does not exist, a file whose contents are not an upscaler, and
// /dev/zero, which never reaches end of file.
TEST_F(NanoInterface, UpscalerFileMustBeANanoUpscaler) {
    EXPECT_EQ(new_upscaler_ctx(files.filePath("none").toStdString().c_str(), 1, 0), nullptr);
    EXPECT_EQ(new_upscaler_ctx(writeFile("bad.nup", "ESRGAN weights").c_str(), 1, 0), nullptr);
    // An endless file: refused with an error line, nothing thrown.
    EXPECT_EQ(new_upscaler_ctx("/dev/zero", 1, 0), nullptr);
    ASSERT_FALSE(nano.recorder.logLines.empty());
    EXPECT_EQ(nano.recorder.logLines.back().first, kNanoErrorLevel);
}

// The two calls are not supported by the library: each returns null and logs its own name. img2vid
// is even given a null context.
TEST_F(NanoInterface, UnsupportedFunctionsLogAndReturnNull) {
    std::vector<std::uint8_t> pixels;
    const sd_image_t image = flatImage(pixels, 4, 4, {9, 9, 9});
    EXPECT_EQ(preprocess_canny(&image, 0.1f, 0.2f), nullptr);
    EXPECT_EQ(img2vid(nullptr, image, 14, 1), nullptr);
    EXPECT_TRUE(nano.recorder.logged("preprocess_canny"));
    EXPECT_TRUE(nano.recorder.logged("img2vid"));
}

TEST_F(NanoInterface, CountsAtLeastOnePhysicalCore) {
    EXPECT_GE(get_num_physical_cores(), 1);
}

}  // namespace
