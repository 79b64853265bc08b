/*
 * Tests resample with both filter kinds and readUpscalerModel. Flat pictures of any channel count
 * must stay flat when shrunk or enlarged, and transparent pixels must not tint their neighbours.
 * Upscaler files are accepted or refused by their header and filter line, and each refusal names
 * the file path.
 */
#include "draw/Resampler.h"
#include "model/UpscalerModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>
#include <unistd.h>

namespace nano {
namespace {

// The channel count comes from the sample pixel, which is appended width * height times.
Picture flat(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixel) {
    Picture picture{width, height, static_cast<std::uint32_t>(pixel.size()), {}};
    for (std::uint32_t p = 0; p < width * height; ++p)
        picture.pixels.insert(picture.pixels.end(), pixel.begin(), pixel.end());
    return picture;
}

ResampleFilter mitchell() {
    ResampleFilter filter;
    filter.kind = ResampleFilter::Kind::Mitchell;
    return filter;
}

class FlatStaysFlat
    : public ::testing::TestWithParam<std::tuple<ResampleFilter::Kind, std::vector<std::uint8_t>, int>> {};

TEST_P(FlatStaysFlat, ForEveryFilterChannelCountAndSize) {
    const auto [kind, pixel, target] = GetParam();
    // Lanczos3 cases use a default-constructed filter; Mitchell cases set only the kind.
    ResampleFilter filter = kind == ResampleFilter::Kind::Mitchell ? mitchell() : ResampleFilter{};
    // A 13 by 7 source goes to target by target / 2 + 1: 4 gives 4 by 3 (shrinking), while 26 by
    // 14 and 130 by 66 enlarge it.
    const Picture result = resample(flat(13, 7, pixel), target, target / 2 + 1, filter, true);
    // A fully transparent picture has no colour to keep.
    const bool transparent = pixel.size() == 4 && pixel[3] == 0;
    const auto expected = transparent ? std::vector<std::uint8_t>{0, 0, 0, 0} : pixel;
    // Exact byte equality: a flat input must come back with no rounding drift at any size.
    EXPECT_EQ(result.pixels, flat(target, target / 2 + 1, expected).pixels);
}

INSTANTIATE_TEST_SUITE_P(
    All, FlatStaysFlat,
    ::testing::Combine(::testing::Values(ResampleFilter::Kind::Lanczos3, ResampleFilter::Kind::Mitchell),
                       ::testing::Values(std::vector<std::uint8_t>{0, 0, 0},
                                         std::vector<std::uint8_t>{255, 255, 255},
                                         std::vector<std::uint8_t>{12, 200, 99},
                                         std::vector<std::uint8_t>{12, 200, 99, 128},
                                         std::vector<std::uint8_t>{255, 0, 0, 0}),
                       ::testing::Values(4, 26, 130)));

TEST(Resampler, TransparentPixelsDoNotBleedTheirColour) {
    // Opaque green on the left half, fully transparent red on the right.
    Picture picture{8, 1, 4, {}};
    for (int x = 0; x < 8; ++x) {
        const std::vector<std::uint8_t> pixel =
            x < 4 ? std::vector<std::uint8_t>{0, 255, 0, 255} : std::vector<std::uint8_t>{255, 0, 0, 0};
        picture.pixels.insert(picture.pixels.end(), pixel.begin(), pixel.end());
    }
    // The picture becomes four times wider and four rows tall, so output column x samples near
    // source x / 4. Columns below 4 and from 28 up lie well inside the green and red halves.
    const Picture result = resample(picture, 32, 4, ResampleFilter{}, true);
    ASSERT_EQ(result.pixels.size(), 32u * 4 * 4);
    for (std::uint32_t p = 0; p < 32 * 4; ++p) {
        const std::uint8_t* pixel = &result.pixels[p * 4];
        const std::uint32_t x = p % 32;
        // Beyond the filter's reach of the edge the halves keep their alpha.
        if (x < 4) {
            EXPECT_EQ(pixel[3], 255) << "pixel " << p;
        }
        if (x >= 28) {
            EXPECT_EQ(pixel[3], 0) << "pixel " << p;
        }
        // Any pixel with some alpha must have no red, so the transparent red adds nothing even
        // where the halves blend.
        if (pixel[3] > 0) {
            EXPECT_EQ(pixel[0], 0) << "pixel " << p;
        }
    }
}

class UpscalerFile : public ::testing::TestWithParam<std::tuple<const char*, bool>> {};

TEST_P(UpscalerFile, IsReadOrRefused) {
    const auto [text, valid] = GetParam();
    // ctest runs each case as its own process, possibly at the same time.
    const auto path = std::filesystem::temp_directory_path() /
                      ("nano-upscaler-test-" + std::to_string(getpid()) + ".txt");
    // The temporary stream is flushed and closed at the end of this statement, before the reader
    // opens the file.
    std::ofstream(path) << text;
    std::string error;
    const auto filter = readUpscalerModel(path.string(), error);
    EXPECT_EQ(filter.has_value(), valid) << text << error;
    if (!valid) {
        EXPECT_NE(error.find(path.string()), std::string::npos);
    }
    std::filesystem::remove(path);
}

// Accepted: a version 1 header, optional comment and blank lines, and lanczos3, or mitchell with
// two numbers. Refused: another version, an unknown filter name, mitchell with 2 and 0, and an
// empty file.
INSTANTIATE_TEST_SUITE_P(
    Files, UpscalerFile,
    ::testing::Values(std::make_tuple("nano-upscaler 1\nfilter lanczos3\n", true),
                      std::make_tuple("# comment\nnano-upscaler 1\n\nfilter mitchell 0.3333 0.3333\n", true),
                      std::make_tuple("nano-upscaler 2\nfilter lanczos3\n", false),
                      std::make_tuple("nano-upscaler 1\nfilter bicubic\n", false),
                      std::make_tuple("nano-upscaler 1\nfilter mitchell 2 0\n", false),
                      std::make_tuple("", false)));

TEST(UpscalerFileReader, StopsAtTheSizeLimitOfAnEndlessFile) {
    std::string error;
    // /dev/zero never ends, so the read can only finish through a size limit, and the error must
    // still name the path.
    EXPECT_FALSE(readUpscalerModel("/dev/zero", error));
    EXPECT_NE(error.find("/dev/zero"), std::string::npos) << error;
}

}  // namespace
}  // namespace nano
