#include "Composer.h"
#include "LatentEncoder.h"
#include "PartsFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace nano {
namespace {

using testing::kDisc;
using testing::kSquare;
constexpr int kSide = 32;
constexpr std::uint8_t kBlue = 5;  // index of "blue" in kPalettes

std::array<int, 3> pixelAt(const std::vector<std::uint8_t>& rgb, int x, int y) {
    const std::size_t p = (std::size_t(y) * kSide + x) * 3;
    return {rgb[p], rgb[p + 1], rgb[p + 2]};
}

std::array<int, 3> rounded(Rgb colour) {
    return {int(std::lround(colour.r)), int(std::lround(colour.g)), int(std::lround(colour.b))};
}

class ComposerOnFixture : public ::testing::Test {
protected:
    testing::PartsFixture fixture_;
    Composer composer_{fixture_.model};
};

TEST_F(ComposerOnFixture, CornersAreBackgroundInEveryComposition) {
    for (int shape = 0; shape < 4; ++shape)
        for (int fill = 0; fill < 2; ++fill)
            for (int tone = 0; tone < 2; ++tone)
                for (int treatment = 0; treatment < 3; ++treatment)
                    for (std::uint32_t badge : {kNoBadge, kDisc}) {
                        const Composition composition{kSquare, badge, TileShape(shape), TileFill(fill), Tone(tone),
                                                      Treatment(treatment), kBlue};
                        const auto rgb = composer_.composePicture(composition);
                        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kSide - 1, 0}, std::pair{0, kSide - 1},
                                                   std::pair{kSide - 1, kSide - 1}})
                            EXPECT_EQ(pixelAt(rgb, x, y), (std::array<int, 3>{0xF0, 0xF0, 0xF0}))
                                << shape << fill << tone << treatment << badge << " at " << x << "," << y;
                    }
}

TEST_F(ComposerOnFixture, DarkToneDrawsTheGlyphWhiteOnThePaletteColour) {
    const auto rgb = composer_.composePicture(
        {kSquare, kNoBadge, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark, Treatment::Plain, kBlue});
    EXPECT_EQ(pixelAt(rgb, 16, 16), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(pixelAt(rgb, 8, 16), rounded(kPalettes[kBlue].base));  // the tile beside the glyph
}

TEST_F(ComposerOnFixture, LightToneDrawsTheGlyphInThePaletteColourOnAPaleTile) {
    const auto rgb = composer_.composePicture(
        {kSquare, kNoBadge, TileShape::Squircle, TileFill::Flat, Tone::Light, Treatment::Plain, kBlue});
    EXPECT_EQ(pixelAt(rgb, 16, 16), rounded(kPalettes[kBlue].base));
    const auto tile = pixelAt(rgb, 8, 16);
    EXPECT_GT(tile[0], kPalettes[kBlue].base.r + 100);
    EXPECT_GT(tile[2], tile[0]);  // a pale blue
}

TEST_F(ComposerOnFixture, EmojiKeepItsOwnColoursOnAnyPalette) {
    for (std::uint8_t palette : {std::uint8_t{0}, kBlue}) {
        const auto rgb = composer_.composePicture(
            {kDisc, kNoBadge, TileShape::Circle, TileFill::Gradient, Tone::Dark, Treatment::Plain, palette});
        EXPECT_EQ(pixelAt(rgb, 16, 16), (std::array<int, 3>{220, 0, 0}));
    }
}

TEST_F(ComposerOnFixture, GradientTileRunsFromLightTopLeftToDarkBottomRight) {
    const auto rgb = composer_.composePicture(
        {kDisc, kNoBadge, TileShape::RoundedSquare, TileFill::Gradient, Tone::Dark, Treatment::Plain, kBlue});
    const auto topLeft = pixelAt(rgb, 5, 5), bottomRight = pixelAt(rgb, 26, 26);
    EXPECT_GT(topLeft[2], bottomRight[2]);
}

TEST_F(ComposerOnFixture, BadgeSitsOnADiscInTheBottomRightCorner) {
    const Composition plain{kDisc, kNoBadge, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark,
                            Treatment::Plain, kBlue};
    Composition badged = plain;
    badged.badge = kSquare;
    const auto without = composer_.composePicture(plain);
    const auto with = composer_.composePicture(badged);
    // The badge glyph is drawn in the palette colour on a white disc in the corner.
    EXPECT_EQ(pixelAt(with, 23, 23), rounded(kPalettes[kBlue].base));
    EXPECT_EQ(pixelAt(with, 18, 23), (std::array<int, 3>{255, 255, 255}));
    // The main symbol moves up and left to make room.
    EXPECT_NE(pixelAt(with, 8, 8), pixelAt(without, 8, 8));
}

TEST_F(ComposerOnFixture, LongShadowDarkensTheTileBelowRightOfTheSymbol) {
    Composition composition{kSquare, kNoBadge, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark,
                            Treatment::Plain, kBlue};
    const auto plain = composer_.composePicture(composition);
    composition.treatment = Treatment::LongShadow;
    const auto shadowed = composer_.composePicture(composition);
    EXPECT_LT(pixelAt(shadowed, 25, 25)[2], pixelAt(plain, 25, 25)[2]);
    EXPECT_EQ(pixelAt(shadowed, 6, 25), pixelAt(plain, 6, 25));  // nothing below left
}

TEST_F(ComposerOnFixture, LatentIsThePictureAreaAveraged) {
    for (int shape = 0; shape < 4; ++shape)
        for (std::uint32_t badge : {kNoBadge, kDisc}) {
            const Composition composition{kSquare, badge, TileShape(shape), TileFill::Gradient, Tone::Light,
                                          Treatment::LongShadow, 2};
            const auto picture = composer_.composePicture(composition);
            const auto expected = encodeLatent(picture.data(), kSide, kSide, 4);
            std::vector<float> latent(expected.size());
            composer_.composeLatent(composition, latent.data());
            // Partly covered pixels overlap differently when averaged first; on the whole they agree.
            double difference = 0;
            for (std::size_t k = 0; k < latent.size(); ++k) difference += std::abs(latent[k] - expected[k]);
            EXPECT_LT(difference / latent.size(), 0.05) << shape << " " << badge;
        }
}

}  // namespace
}  // namespace nano
