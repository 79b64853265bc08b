// The layers of nano's pictures, through the program's loader: the icon's
// exact alpha against the picture itself, and where the other layers lie.

#include "LoadedNano.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Grey level, in every colour channel, that the icon layer is laid over to rebuild the plain
// picture. A pixel with alpha 0 must come out as 240 in each channel. Red 255 at alpha 128/255
// gives 255·0.502 + 240·0.498 ≈ 247.5.
constexpr int kBackground = 0xF0;

class NanoLayers : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the library and model load a single time. A failed ASSERT
    // here leaves only this function, which is why SetUp checks context_ again before each test.
    // The last two checks fail if the loaded library leaves txt2layer or txt2svg_layer null.
    static void SetUpTestSuite() {
        nano_ = std::make_unique<LoadedNano>();
        context_ = openModel(NANO_MODEL_FILE);
        ASSERT_NE(context_, nullptr) << "build the model with scripts/build-model first: " << NANO_MODEL_FILE;
        ASSERT_NE(txt2layer, nullptr);
        ASSERT_NE(txt2svg_layer, nullptr);
    }
    // The context is freed first because free_sd_ctx belongs to the loaded library, and resetting
    // nano_ unloads that library through the LoadedNano destructor.
    static void TearDownTestSuite() {
        free_sd_ctx(context_);
        nano_.reset();
    }
    void SetUp() override { ASSERT_NE(context_, nullptr); }

    // Uses the same sampler, step count, guidance and seed handling as layer(), so a picture and a
    // layer from one prompt and seed can be compared pixel by pixel. A null result becomes an
    // empty vector; otherwise side·side·3 RGB bytes are copied.
    static std::vector<std::uint8_t> picture(const char* prompt, std::int64_t seed, int side) {
        const sd_image_t* image = txt2img(context_, prompt, "", 0, 7.0f, side, side, EULER_A, 20, seed, 1, nullptr,
                                          0.9f, 20.0f, false, "");
        if (!image) return {};
        return {image->data, image->data + std::size_t(side) * side * 3};
    }
    // Returns empty unless the image has 4 channels and the requested width, so a wrongly shaped
    // result fails the callers' ASSERT_FALSE(empty) instead of being read out of bounds. The
    // height is not checked.
    static std::vector<std::uint8_t> layer(const char* prompt, std::int64_t seed, int side, sd_layer_t which) {
        const sd_image_t* image = txt2layer(context_, prompt, "", 0, 7.0f, side, side, EULER_A, 20, seed, which);
        if (!image || image->channel != 4 || image->width != unsigned(side)) return {};
        return {image->data, image->data + std::size_t(side) * side * 4};
    }
    // A null result becomes an empty string, which every caller asserts against.
    static std::string svgLayer(const char* prompt, std::int64_t seed, int side, sd_layer_t which) {
        const char* svg = txt2svg_layer(context_, prompt, "", 0, 7.0f, side, side, EULER_A, 20, seed, which);
        return svg ? svg : "";
    }

    static std::unique_ptr<LoadedNano> nano_;
    static sd_ctx_t* context_;
};

std::unique_ptr<LoadedNano> NanoLayers::nano_;
sd_ctx_t* NanoLayers::context_ = nullptr;

// The SVG drawn at side x side over nothing, as straight RGBA bytes.
std::vector<std::uint8_t> drawnSvg(const std::string& svg, int side) {
    // The SVG is painted into a premultiplied image, which is the format QPainter draws into. It
    // is then converted to straight RGBA so its alpha and colours line up with the engine's layer
    // bytes.
    QSvgRenderer renderer{QByteArray::fromStdString(svg)};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    image = image.convertToFormat(QImage::Format_RGBA8888);
    std::vector<std::uint8_t> bytes(std::size_t(side) * side * 4);
    // The copy goes row by row through constScanLine, so any padding Qt keeps at the end of each
    // scanline is left out of the tightly packed result.
    for (int y = 0; y < side; ++y) std::memcpy(&bytes[std::size_t(y) * side * 4], image.constScanLine(y), side * 4);
    return bytes;
}

// Each parameter is a prompt, a seed and a square side in pixels.
class IconLayer : public NanoLayers, public ::testing::WithParamInterface<std::tuple<const char*, int, int>> {};

// Over the background the icon is the picture; its alpha is the picture's coverage.
TEST_P(IconLayer, OverTheBackgroundIsThePicture) {
    const auto [prompt, seed, side] = GetParam();
    const auto drawn = picture(prompt, seed, side);
    const auto icon = layer(prompt, seed, side, SD_LAYER_ICON);
    ASSERT_FALSE(drawn.empty());
    ASSERT_FALSE(icon.empty());
    // worst is the largest channel error found so far. transparent counts the icon pixels whose
    // alpha is exactly 0.
    int worst = 0, transparent = 0;
    for (std::size_t p = 0; p < drawn.size() / 3; ++p) {
        const double alpha = icon[p * 4 + 3] / 255.0;
        transparent += icon[p * 4 + 3] == 0;
        for (int k = 0; k < 3; ++k) {
            // Composites the icon over kBackground with straight alpha, then rounds. The result
            // must match the plain picture within 1 in every channel.
            const double over = icon[p * 4 + k] * alpha + kBackground * (1 - alpha);
            worst = std::max(worst, int(std::abs(std::lround(over) - drawn[p * 3 + k])));
        }
    }
    EXPECT_LE(worst, 1);
    EXPECT_GT(transparent, 0) << "the corners outside the tile";
}

// Four prompts, two seeds and three sides give 24 cases.
INSTANTIATE_TEST_SUITE_P(PromptsAndSides, IconLayer,
                         ::testing::Combine(::testing::Values("piggy bank", "folder with a lock", "podcast player",
                                                              "red apple"),
                                            ::testing::Values(4, 11), ::testing::Values(16, 32, 128)));

TEST_F(NanoLayers, BackgroundIsOpaqueAndForegroundAndMonochromeKeepInsideTheSafeCircle) {
    constexpr int side = 216;  // 108 dp at 2 pixels each
    // 216 · 33 / 108 = 66 pixels, which is 33 dp at 2 pixels per dp.
    const double safeRadius = side * 33.0 / 108.0;
    for (const char* prompt : {"folder with a lock", "weather", "red apple", "notes"}) {
        SCOPED_TRACE(prompt);
        const auto background = layer(prompt, 7, side, SD_LAYER_BACKGROUND);
        const auto foreground = layer(prompt, 7, side, SD_LAYER_FOREGROUND);
        const auto monochrome = layer(prompt, 7, side, SD_LAYER_MONOCHROME);
        ASSERT_FALSE(background.empty() || foreground.empty() || monochrome.empty());
        int left = side, right = -1;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const std::size_t p = std::size_t(y) * side + x;
                // The background layer has to be fully opaque at every pixel.
                ASSERT_EQ(background[p * 4 + 3], 255);
                // This is the distance from the pixel centre to the image centre at (108, 108),
                // with one pixel of slack. Pixel (0, 0) lies about 152 away, so both its
                // foreground and its monochrome alpha must be 0.
                const bool outside = std::hypot(x + 0.5 - side / 2.0, y + 0.5 - side / 2.0) > safeRadius + 1;
                if (outside) {
                    ASSERT_EQ(foreground[p * 4 + 3], 0) << x << "," << y;
                    ASSERT_EQ(monochrome[p * 4 + 3], 0) << x << "," << y;
                }
                // left and right track the horizontal extent of the visible monochrome pixels.
                if (monochrome[p * 4 + 3] > 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
                // Every visible monochrome pixel must be pure white in RGB, so only its alpha
                // carries the shape.
                if (monochrome[p * 4 + 3] > 0)
                    ASSERT_EQ(std::vector<std::uint8_t>(&monochrome[p * 4], &monochrome[p * 4 + 3]),
                              std::vector<std::uint8_t>(3, 255));
            }
        // The safe circle is 132 pixels across, so a span above 66 means the symbol is wider than
        // half of it.
        EXPECT_GT(right - left, safeRadius) << "the symbol spans more than half the safe circle";
    }
}

TEST_F(NanoLayers, SvgLayersDrawLikeThePictureLayers) {
    constexpr int side = 128;
    for (const sd_layer_t which : {SD_LAYER_ICON, SD_LAYER_BACKGROUND, SD_LAYER_FOREGROUND, SD_LAYER_MONOCHROME}) {
        SCOPED_TRACE(int(which));
        const std::string svg = svgLayer("piggy bank", 3, side, which);
        ASSERT_FALSE(svg.empty());
        // None of the layers may contain an element with the id "background".
        EXPECT_EQ(svg.find("id=\"background\""), std::string::npos);
        const auto drawn = drawnSvg(svg, side);
        const auto bytes = layer("piggy bank", 3, side, which);
        double alphaDifference = 0;
        // The bytes are promoted to int before subtracting, so std::abs sees a signed difference.
        // The sum is then averaged over all pixels and must stay under 3 of 255.
        for (std::size_t p = 0; p < bytes.size() / 4; ++p) alphaDifference += std::abs(drawn[p * 4 + 3] - bytes[p * 4 + 3]);
        EXPECT_LT(alphaDifference / (side * side), 3.0);
    }
}

// The values of every match of the pattern's first group in the document.
std::set<std::string> matches(const std::string& svg, const char* pattern) {
    // The result is a set, so repeated ids or references count once. Only capture group 1 is kept.
    std::set<std::string> found;
    const std::regex expression(pattern);
    for (auto match = std::sregex_iterator(svg.begin(), svg.end(), expression); match != std::sregex_iterator(); ++match)
        found.insert((*match)[1]);
    return found;
}

TEST_F(NanoLayers, SvgLayersDefineWhatTheyUseAndNothingElse) {
    // A tile with a gradient, a badge whose ring cuts the foreground, an emoji, and no tile at all.
    for (const char* prompt : {"piggy bank", "folder with a lock", "red apple", "notes, no tile"})
        for (const sd_layer_t which : {SD_LAYER_ICON, SD_LAYER_BACKGROUND, SD_LAYER_FOREGROUND, SD_LAYER_MONOCHROME}) {
            SCOPED_TRACE(std::string(prompt) + ", layer " + std::to_string(int(which)));
            const std::string svg = svgLayer(prompt, 4, 128, which);
            ASSERT_FALSE(svg.empty());
            // The ids defined must equal the ids referenced through url(#…), which means nothing
            // is defined but unused and nothing is referenced but undefined. References made in
            // any other form are not counted.
            EXPECT_EQ(matches(svg, R"re(\bid="([^"]+)")re"), matches(svg, R"re(url\(#([^)]+)\))re"));
            // The monochrome layer may contain no gradient at all.
            if (which == SD_LAYER_MONOCHROME) EXPECT_EQ(svg.find("Gradient"), std::string::npos);
        }
}

TEST_F(NanoLayers, UnknownLayersAndSizesAreRefused) {
    // Layer values 4 and -1, a non-square 64×32 size, and a 2000-pixel side must each be refused
    // with a null result.
    EXPECT_EQ(txt2layer(context_, "mail", "", 0, 7.0f, 64, 64, EULER_A, 20, 1, 4), nullptr);
    EXPECT_EQ(txt2svg_layer(context_, "mail", "", 0, 7.0f, 64, 64, EULER_A, 20, 1, -1), nullptr);
    EXPECT_EQ(txt2svg_layer(context_, "mail", "", 0, 7.0f, 64, 32, EULER_A, 20, 1, SD_LAYER_ICON), nullptr);
    EXPECT_EQ(txt2layer(context_, "mail", "", 0, 7.0f, 2000, 2000, EULER_A, 20, 1, SD_LAYER_ICON), nullptr);
}

}  // namespace
