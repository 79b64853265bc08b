/*
 * Checks that recolourDominantHue moves the blue fill of an 8 by 8 image to each named colour
 * while the outline pixel and the background keep their exact bytes, and that splitColour
 * separates a colour word from the rest of a prompt.
 */
#include "ColourWords.h"
#include "Recolour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace nano {
namespace {

// Equals the background bytes that blueSquare writes, and is passed to the recolouring as the
// background.
constexpr std::uint32_t kBackground = 0xF0F0F0;
constexpr std::size_t kSide = 8;

// A blue square on the background, with one dark-grey outline pixel.
std::vector<std::uint8_t> blueSquare() {
    std::vector<std::uint8_t> rgb;
    // Pixels run row by row, three bytes each. Pixel 0 is the outline, x and y from 2 to 5 form
    // the 4 by 4 blue fill, and every other pixel is background.
    for (std::size_t p = 0; p < kSide * kSide; ++p) {
        const std::size_t x = p % kSide, y = p / kSide;
        const bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
        const std::vector<std::uint8_t> pixel = p == 0 ? std::vector<std::uint8_t>{40, 40, 40}
                                                : inside ? std::vector<std::uint8_t>{30, 90, 220}
                                                         : std::vector<std::uint8_t>{0xF0, 0xF0, 0xF0};
        rgb.insert(rgb.end(), pixel.begin(), pixel.end());
    }
    return rgb;
}

// What the centre pixel must satisfy after recolouring, as channel order and range checks.
struct Expectation {
    ColourName colour;
    bool (*holds)(int r, int g, int b);
};

class RecolourTo : public ::testing::TestWithParam<Expectation> {};

TEST_P(RecolourTo, MovesTheDominantHueAndLeavesTheRest) {
    auto rgb = blueSquare();
    recolourDominantHue(rgb.data(), kSide * kSide, GetParam().colour, kBackground);
    // Pixel (3, 3) lies inside the fill; its bytes start at (3 * 8 + 3) * 3 = 81.
    const std::uint8_t* centre = &rgb[(3 * kSide + 3) * 3];
    EXPECT_TRUE(GetParam().holds(centre[0], centre[1], centre[2]))
        << int(centre[0]) << " " << int(centre[1]) << " " << int(centre[2]);
    const auto original = blueSquare();
    EXPECT_TRUE(std::equal(rgb.begin(), rgb.begin() + 3, original.begin()));  // the grey outline
    EXPECT_TRUE(std::equal(rgb.begin() + 3, rgb.begin() + 6, original.begin() + 3));  // the background
}

// Checks are channel orderings and ranges rather than exact values, and Grey asks only for equal
// channels, so any grey level passes.
INSTANTIATE_TEST_SUITE_P(
    Colours, RecolourTo,
    ::testing::Values(Expectation{ColourName::Red, [](int r, int g, int b) { return r > 150 && g < 80 && b < 80; }},
                      Expectation{ColourName::Green, [](int r, int g, int b) { return g > 150 && r < 100 && b < 100; }},
                      Expectation{ColourName::Yellow, [](int r, int g, int b) { return r > 180 && g > 150 && b < 100; }},
                      Expectation{ColourName::Purple, [](int r, int g, int b) { return b > 150 && r > 100 && g < 80; }},
                      Expectation{ColourName::Brown, [](int r, int g, int b) { return r > g && g > b && r < 160; }},
                      Expectation{ColourName::Black, [](int r, int g, int b) { return std::max({r, g, b}) < 70; }},
                      Expectation{ColourName::Grey, [](int r, int g, int b) { return r == g && g == b; }},
                      Expectation{ColourName::Blue, [](int r, int g, int b) { return b > 180 && r < 100 && g < 150; }}));

// The subject comes back lowercased with the colour word removed. "gray" maps to Grey, and a
// colour inside a longer word such as "redshift" is not taken.
TEST(ColourWords, SplitFromTheSubject) {
    const ColourPrompt prompt = splitColour("A Red folder icon");
    EXPECT_EQ(prompt.subject, "a folder icon");
    ASSERT_TRUE(prompt.colour);
    EXPECT_EQ(*prompt.colour, ColourName::Red);
    EXPECT_EQ(splitColour("gray mail").colour, ColourName::Grey);
    EXPECT_FALSE(splitColour("redshift calculator").colour);
}

}  // namespace
}  // namespace nano
