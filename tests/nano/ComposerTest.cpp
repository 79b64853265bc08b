/*
 * Tests the Composer, which draws a Composition from the fixture's model into an RGB picture, a
 * latent or RGBA layers, together with the drawing helpers it uses. Most tests build a
 * composition, draw it with composePicture at some side, and compare pixels read by index with the
 * colours coloursOf gives on the fixture background, so a change in layout or colour shows up as
 * an exact pixel mismatch. Other tests check spreadByDistance against a brute-force distance and
 * check small-side line weights and glyph shifts. They also render the SVG output with librsvg and
 * QtSvg against the picture and confirm that a pooled composer draws exactly as a fresh one.
 */
#include "draw/Composer.h"
#include "compose/CompositionColours.h"
#include "draw/CompositionSvg.h"
#include "diffusion/LatentEncoder.h"
#include "PartsFixture.h"
#include "PictureComparison.h"
#include "draw/DistanceSpread.h"
#include "draw/SmallGlyph.h"
#include "draw/SvgDrawing.h"
#include "draw/Layers.h"
#include "draw/SvgRenderer.h"
#include "WcagContrast.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string>

namespace nano {
namespace {

using testing::kDisc;
using testing::kSquare;
using testing::kWcagGraphicsContrast;
using testing::wcagContrast;
constexpr int kSide = 64;  // the fixture's picture side
constexpr std::uint8_t kBlue = 5;  // index of "blue" in kPalettes

// Reads pixel (x, y) from a row-major RGB buffer of side by side pixels, three bytes each, without
// bounds checks. For example, at side 64 the pixel (16, 32) starts at byte (32 * 64 + 16) * 3 =
// 6192.
std::array<int, 3> pixelAt(const std::vector<std::uint8_t>& rgb, int side, int x, int y) {
    const std::size_t p = (std::size_t(y) * side + x) * 3;
    return {rgb[p], rgb[p + 1], rgb[p + 2]};
}

// Rounds each channel of a floating colour to the nearest integer, so it compares exactly with the
// bytes of a drawn picture.
std::array<int, 3> rounded(Rgb colour) {
    return {int(std::lround(colour.r)), int(std::lround(colour.g)), int(std::lround(colour.b))};
}

using testing::meanDifference;
using testing::shrunk;

// A composition on a gradient tile drawn in a designer style.
Composition designed(DesignStyle design, std::uint32_t symbol, std::uint32_t badge = kNoBadge) {
    // Every designed composition is a dark, plain, blue rounded square with a gradient fill. Only
    // the symbol, the badge and the design vary. A badge is placed with the Pair arrangement.
    Composition composition{symbol, badge, TileShape::RoundedSquare, TileFill::Gradient, Tone::Dark, Treatment::Plain,
                            kBlue};
    if (badge != kNoBadge) composition.arrangement = Arrangement::Pair;
    composition.design = design;
    return composition;
}

class ComposerOnFixture : public ::testing::Test {
protected:
    testing::PartsFixture fixture_;
    // composer_ is declared after fixture_, so it is built from a model that already exists;
    // members are initialized in declaration order.
    Composer composer_{fixture_.model};
};

// Covers 4 shapes, 2 fills, 2 tones, 3 treatments and 2 badges, 96 compositions in all. In each
// one the four corner pixels must be exactly the 0xF0 background, so no tile, shadow or badge may
// reach a corner.
TEST_F(ComposerOnFixture, CornersAreBackgroundInEveryComposition) {
    for (int shape = 0; shape < 4; ++shape)
        for (int fill = 0; fill < 2; ++fill)
            for (int tone = 0; tone < 2; ++tone)
                for (int treatment = 0; treatment < 3; ++treatment)
                    for (std::uint32_t badge : {kNoBadge, testing::kOutlineSquare}) {
                        const Composition composition{kSquare, badge, TileShape(shape), TileFill(fill), Tone(tone),
                                                      Treatment(treatment), kBlue};
                        const auto rgb = composer_.composePicture(composition, kSide);
                        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kSide - 1, 0}, std::pair{0, kSide - 1},
                                                   std::pair{kSide - 1, kSide - 1}})
                            EXPECT_EQ(pixelAt(rgb, kSide, x, y), (std::array<int, 3>{0xF0, 0xF0, 0xF0}))
                                << shape << fill << tone << treatment << badge << " at " << x << "," << y;
                    }
}

TEST_F(ComposerOnFixture, GlyphTakesItsReadableColourOnTheTile) {
    for (const Tone tone : {Tone::Dark, Tone::Light}) {
        const Composition composition{kSquare, kNoBadge, TileShape::Squircle, TileFill::Flat, tone, Treatment::Plain,
                                      kBlue};
        const auto rgb = composer_.composePicture(composition, kSide);
        const CompositionColours colours = coloursOf(composition, testing::kFixtureBackground);
        // The picture's centre (32, 32) lies on the square glyph and (16, 32) on the tile to its
        // left. For both tones, each must match its colour exactly, and the pair must reach the
        // WCAG contrast required for graphics.
        EXPECT_EQ(pixelAt(rgb, kSide, 32, 32), rounded(colours.glyph));
        EXPECT_EQ(pixelAt(rgb, kSide, 16, 32), rounded(colours.tileTopLeft));  // the tile beside the glyph
        EXPECT_GE(wcagContrast(colours.glyph, colours.tileTopLeft), kWcagGraphicsContrast);
    }
}

TEST_F(ComposerOnFixture, ASecondSymbolIsKnockedOutOfAFilledContainerOrCutFreeOfTheFirst) {
    // Each case gives an arrangement, the second symbol, a pixel to probe, and the colour expected
    // there.
    struct Case {
        Arrangement arrangement;
        std::uint32_t second;
        int x, y;
        bool tileThere;  // the tile's colour, else the glyph's
    };
    // Inside: the lock's bar in the middle of the square. Over: a square at the bottom right,
    // the main square's corner under its gap, and its own middle.
    for (const Case& c : {Case{Arrangement::Inside, testing::kLock, 32, 34, true},
                          Case{Arrangement::Inside, testing::kLock, 20, 20, false},
                          Case{Arrangement::Over, kSquare, 32, 36, true},
                          Case{Arrangement::Over, kSquare, 36, 36, false},
                          Case{Arrangement::Over, kSquare, 20, 20, false}}) {
        // A flat, dark, blue rounded square carrying the case's second symbol in the case's
        // arrangement.
        Composition composition{kSquare, c.second, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark,
                                Treatment::Plain, kBlue};
        composition.arrangement = c.arrangement;
        const auto rgb = composer_.composePicture(composition, kSide);
        const CompositionColours colours = coloursOf(composition, testing::kFixtureBackground);
        EXPECT_EQ(pixelAt(rgb, kSide, c.x, c.y), rounded(c.tileThere ? colours.tileTopLeft : colours.glyph))
            << int(c.arrangement) << " at " << c.x << "," << c.y;
    }
}

// Checks each pixel against a brute-force search for the nearest seed pixel (alpha of at least
// 0.5). Within the width the spread must be exactly 1, at width + 1 or more it must equal the
// input alpha, and it is never below the input. Pixels between width and width + 1 may take any
// value in between.
TEST(DistanceSpread, CoversEveryPixelWithinTheWidthOfTheInkAndNoneBeyond) {
    constexpr int side = 48;
    std::vector<float> alpha(side * side, 0.0f);
    // an L of ink, and a half-covered pixel that is no seed
    for (int y = 10; y < 30; ++y)
        for (int x = 12; x < 16; ++x) alpha[y * side + x] = 1.0f;
    for (int x = 16; x < 30; ++x) alpha[26 * side + x] = 1.0f;
    // At 0.4 this pixel is below the seed threshold, so it spreads nothing but must keep its own
    // alpha.
    alpha[5 * side + 40] = 0.4f;
    for (const double width : {1.0, 3.0, 7.5}) {
        const auto spread = spreadByDistance(alpha, side, width);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                double nearest = 1e9;
                for (int v = 0; v < side; ++v)
                    for (int u = 0; u < side; ++u)
                        if (alpha[v * side + u] >= 0.5f) nearest = std::min(nearest, std::hypot(u - x, v - y));
                const float got = spread[y * side + x];
                const std::string where = std::to_string(width) + " at " + std::to_string(x) + "," + std::to_string(y);
                EXPECT_GE(got, alpha[y * side + x]) << where;
                if (nearest <= width) EXPECT_EQ(got, 1.0f) << where;
                if (nearest >= width + 1) EXPECT_EQ(got, alpha[y * side + x]) << where;
            }
    }
}

TEST_F(ComposerOnFixture, EmojiKeepItsOwnColoursOnAnyPalette) {
    for (std::uint8_t palette : {std::uint8_t{0}, kBlue}) {
        const auto rgb = composer_.composePicture(
            {kDisc, kNoBadge, TileShape::Circle, TileFill::Gradient, Tone::Dark, Treatment::Plain, palette}, kSide);
        // The disc's centre stays its own red (220, 0, 0) on palette 0 and on blue alike; the
        // palette does not tint it.
        EXPECT_EQ(pixelAt(rgb, kSide, 32, 32), (std::array<int, 3>{220, 0, 0}));
    }
}

TEST_F(ComposerOnFixture, GradientTileRunsFromLightTopLeftToDarkBottomRight) {
    const auto rgb = composer_.composePicture(
        {kDisc, kNoBadge, TileShape::RoundedSquare, TileFill::Gradient, Tone::Dark, Treatment::Plain, kBlue}, kSide);
    // Compares the blue channel near the tile's top-left with the one near its bottom-right. On
    // the blue palette, a larger value there is the lighter end.
    EXPECT_GT(pixelAt(rgb, kSide, 10, 10)[2], pixelAt(rgb, kSide, 52, 52)[2]);
}

TEST_F(ComposerOnFixture, BadgeSitsOnARingedDiscInTheBottomRightCorner) {
    const Composition plain{kSquare, kNoBadge, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark,
                            Treatment::Plain, kBlue};
    Composition badged = plain;
    badged.badge = testing::kLock;
    const auto without = composer_.composePicture(plain, kSide);
    const auto with = composer_.composePicture(badged, kSide);
    const CompositionColours colours = coloursOf(badged, testing::kFixtureBackground);
    // The disc (radius 10 units about 47, 47) with the badge's lock on it, clear of the main symbol.
    EXPECT_EQ(pixelAt(with, kSide, 47, 49), rounded(colours.badgeGlyph));
    EXPECT_EQ(pixelAt(with, kSide, 47, 42), rounded(colours.disc));
    EXPECT_EQ(pixelAt(with, kSide, 38, 47), rounded(colours.disc));
    // Just past the disc's edge at x 35 the flat tile shows again, and (33, 36) lies on the main
    // glyph, which stays clear of the disc.
    EXPECT_EQ(pixelAt(with, kSide, 35, 47), rounded(colours.tileTopLeft));
    EXPECT_EQ(pixelAt(with, kSide, 33, 36), rounded(colours.glyph));
    // The main symbol moves up and left to make room.
    EXPECT_NE(pixelAt(with, kSide, 14, 14), pixelAt(without, kSide, 14, 14));
}

TEST_F(ComposerOnFixture, LongShadowDarkensTheTileBelowRightOfTheSymbol) {
    Composition composition{kSquare, kNoBadge, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark,
                            Treatment::Plain, kBlue};
    const auto plain = composer_.composePicture(composition, kSide);
    composition.treatment = Treatment::LongShadow;
    const auto shadowed = composer_.composePicture(composition, kSide);
    // The blue channel at (50, 50), below and right of the square, must drop once the long shadow
    // is drawn.
    EXPECT_LT(pixelAt(shadowed, kSide, 50, 50)[2], pixelAt(plain, kSide, 50, 50)[2]);
    EXPECT_EQ(pixelAt(shadowed, kSide, 12, 50), pixelAt(plain, kSide, 12, 50));  // nothing below left
}

// An emoji given a long shadow must draw byte for byte as it does with a soft shadow.
TEST_F(ComposerOnFixture, EmojiTakesASoftShadowForALongOne) {
    Composition composition{kDisc, kNoBadge, TileShape::Squircle, TileFill::Flat, Tone::Dark, Treatment::LongShadow,
                            kBlue};
    const auto drawn = composer_.composePicture(composition, kSide);
    composition.treatment = Treatment::SoftShadow;
    EXPECT_EQ(drawn, composer_.composePicture(composition, kSide));
}

// For four shapes, with and without a badge, composeLatent must match encodeLatent applied to the
// picture drawn at kSide. The mean absolute difference per element must stay under 0.05.
TEST_F(ComposerOnFixture, LatentIsThePictureAreaAveraged) {
    for (int shape = 0; shape < 4; ++shape)
        for (std::uint32_t badge : {kNoBadge, kDisc}) {
            const Composition composition{kSquare, badge, TileShape(shape), TileFill::Gradient, Tone::Light,
                                          Treatment::LongShadow, 2};
            const auto picture = composer_.composePicture(composition, kSide);
            const auto expected = encodeLatent(picture.data(), kSide, kSide, 8);
            std::vector<float> latent(expected.size());
            // composeLatent writes into a buffer the caller sizes, so its size is taken from the
            // expected latent.
            composer_.composeLatent(composition, latent.data());
            // Partly covered pixels overlap differently when averaged first; on the whole they agree.
            double difference = 0;
            for (std::size_t k = 0; k < latent.size(); ++k) difference += std::abs(latent[k] - expected[k]);
            EXPECT_LT(difference / latent.size(), 0.05) << shape << " " << badge;
        }
}

TEST_F(ComposerOnFixture, LargeSidesDrawTheSameCompositionCrisper) {
    const Composition composition{kSquare, kDisc, TileShape::Squircle, TileFill::Gradient, Tone::Dark,
                                  Treatment::SoftShadow, kBlue};
    const auto at128 = composer_.composePicture(composition, 128);
    const auto at1024 = composer_.composePicture(composition, 1024);
    // The 1024-pixel picture shrunk by 8 to 128 pixels must stay within a mean of 1.5 per byte of
    // the picture drawn at 128.
    EXPECT_LT(meanDifference(shrunk(at1024, 1024, 8), at128), 1.5);
}

TEST_F(ComposerOnFixture, PooledAndReusedComposerDrawsAsAFreshOne) {
    // Between them every layer: tile or none, both shadows, mask and colour symbols, a badge.
    const Composition compositions[] = {
        {kSquare, kDisc, TileShape::Squircle, TileFill::Gradient, Tone::Dark, Treatment::SoftShadow, kBlue},
        {testing::kOutlineSquare, kNoBadge, TileShape::None, TileFill::Flat, Tone::Light, Treatment::LongShadow, 2},
        {kDisc, testing::kOutlineSquare, TileShape::Circle, TileFill::Flat, Tone::Light, Treatment::Plain, 0},
        designed(DesignStyle::Sticker, kSquare, testing::kLock),
        designed(DesignStyle::PixelArt, kDisc),
    };
    // A pool of two workers. The fresh composer is rebuilt for every draw, so a difference shows
    // any state the pooled one carries over from earlier draws.
    WorkerPool pool(2);
    Composer pooled(fixture_.model, &pool);
    // Sides below and above the one from which the pool shares the work, with uneven bands.
    for (const int side : {301, 64, 512})
        for (const Composition& composition : compositions) {
            Composer fresh(fixture_.model);
            // The two must match byte for byte. Compositions with a designer style must also match
            // in their icon layer.
            EXPECT_EQ(pooled.composePicture(composition, side), fresh.composePicture(composition, side))
                << side << " " << composition.symbol;
            if (composition.design != DesignStyle::None)
                EXPECT_EQ(pooled.composeLayer(composition, side, PictureLayer::Icon),
                          fresh.composeLayer(composition, side, PictureLayer::Icon))
                    << side << " " << composition.symbol;
        }
}

// At 16 and 32 pixels, a composition with a badge and a long shadow must draw exactly as the same
// one without them.
TEST_F(ComposerOnFixture, SmallSidesDropBadgeAndShadowAndKeepGlyphEdgesOnWholePixels) {
    for (const int side : {16, 32}) {
        const Composition plain{kSquare, kNoBadge, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark,
                                Treatment::Plain, kBlue};
        Composition busy = plain;
        busy.badge = kDisc;
        busy.treatment = Treatment::LongShadow;
        const auto drawn = composer_.composePicture(busy, side);
        EXPECT_EQ(drawn, composer_.composePicture(plain, side)) << side;
        const CompositionColours colours = coloursOf(plain, testing::kFixtureBackground);
        // The square glyph spans 4..20 of its 24 units: no pixel of it is partly covered.
        for (int y = side / 4; y < side * 3 / 4; ++y)
            for (int x = side / 4; x < side * 3 / 4; ++x) {
                const auto pixel = pixelAt(drawn, side, x, y);
                EXPECT_TRUE(pixel == rounded(colours.glyph) || pixel == rounded(colours.tileTopLeft))
                    << side << " at " << x << "," << y;
            }
    }
}

// How many pixels of ink cross row y between x = from and x = to: each pixel
// counts as its share of the way from the ground colour to the ink colour.
double inkAcross(const std::vector<std::uint8_t>& rgb, int side, int y, int from, int to, Rgb ground, Rgb ink) {
    // Projects each pixel's offset from the ground colour onto the direction from ground to ink
    // and divides by that direction's squared length, clamped to 0..1. For example, with ground 0,
    // ink 200 and a pixel of 100 in every channel, the pixel counts as 0.5. The ground and ink
    // colours must differ, or the length is zero.
    const std::array<double, 3> towards{ink.r - ground.r, ink.g - ground.g, ink.b - ground.b};
    const double length = towards[0] * towards[0] + towards[1] * towards[1] + towards[2] * towards[2];
    const std::array<double, 3> base{ground.r, ground.g, ground.b};
    double pixels = 0;
    for (int x = from; x < to; ++x) {
        const auto pixel = pixelAt(rgb, side, x, y);
        double along = 0;
        for (int k = 0; k < 3; ++k) along += (pixel[k] - base[k]) * towards[k];
        pixels += std::clamp(along / length, 0.0, 1.0);
    }
    return pixels;
}

TEST_F(ComposerOnFixture, SmallSidesDrawOutlineLinesOfWholePixels) {
    const Composition outline{testing::kOutlineSquare, kNoBadge, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark,
                              Treatment::Plain, kBlue};
    const CompositionColours colours = coloursOf(outline, testing::kFixtureBackground);
    // The grid takes the tile's width at 24 and below: its own 2-unit lines are 4/3 pixel at 16 and
    // 5/3 at 20 (both drawn 2), 2 at 24 and 32. At 16 and 20 the square's sides lie 9 1/3 and
    // 11 2/3 pixels apart, so one of them stays off whole pixels.
    struct Case {
        int side;
        double pixels;
        bool crisp;
    };
    // Every case expects 2 pixels of ink across the left line. Only the crisp sides, 24 and 32,
    // also require each pixel to be nearly empty or nearly full.
    for (const Case& line : {Case{16, 2.0, false}, Case{20, 2.0, false}, Case{24, 2.0, true}, Case{32, 2.0, true}}) {
        const int side = line.side;
        // The square's left line, crossed between the tile's edge and the picture's middle.
        const auto rgb = composer_.composePicture(outline, side);
        const int y = side / 2;
        EXPECT_NEAR(inkAcross(rgb, side, y, side / 8, side / 2, colours.tileTopLeft, colours.glyph), line.pixels, 0.05)
            << side;
        // The crisp flag in the condition skips the per-pixel check at 16 and 20, where one side
        // stays off whole pixels.
        for (int x = side / 8; x < side / 2 && line.crisp; ++x) {
            const double ink = inkAcross(rgb, side, y, x, x + 1, colours.tileTopLeft, colours.glyph);
            EXPECT_TRUE(ink < 0.05 || ink > 0.95) << side << " px, x " << x << ": " << ink;
        }
    }
}

// At 16, 20 and 24 pixels, the red disc must cover at least three quarters of the middle row. The
// coverage is counted by inkAcross from the tile colour to the disc's red.
TEST_F(ComposerOnFixture, TinySidesLetAnEmojiSpanThreeQuartersOfThePicture) {
    const Composition emoji{kDisc, kNoBadge, TileShape::RoundedSquare, TileFill::Flat, Tone::Light, Treatment::Plain,
                            kBlue};
    const CompositionColours colours = coloursOf(emoji, testing::kFixtureBackground);
    for (const int side : {16, 20, 24})
        EXPECT_GE(inkAcross(composer_.composePicture(emoji, side), side, side / 2, 0, side, colours.tileTopLeft,
                            Rgb{220, 0, 0}),
                  0.75 * side)
            << side;
}

struct LineWeightCase {
    const char* what;
    const char* drawing;
    // Whether mainLineWeight should give this drawing a positive line weight at 16 pixels.
    bool raised;
};

class SmallLineWeight : public ::testing::TestWithParam<LineWeightCase> {};

TEST_P(SmallLineWeight, IsRaisedToWholePixelsUnlessThatClosesTheGlyphUp) {
    constexpr int side = 16;  // 2/3 pixel a unit: the grid's lines are 4/3 pixels
    // A hand-made symbol view holding the case's drawing over the full 24-unit box.
    const SymbolView glyph{"glyph", SymbolKind::Mask, true, true, 0, GetParam().drawing, {0.0f, 0.0f, 24.0f},
                           0.0f, kNoDominantPalette};
    const Composition composition{0, kNoBadge, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark,
                                  Treatment::Plain, kBlue};
    const CompositionLayout layout = layoutOf(composition, side, true);
    const double weight = mainLineWeight(glyph, layout, side);
    // A positive weight means the line weight was raised, and a weight of 0 means it was left
    // alone.
    EXPECT_EQ(weight > 0, GetParam().raised) << weight;
    const auto ink = [&](double lineWeight) {
        const auto alpha = drawAlpha(symbolElement(glyph, layout.main, true, Rgb{0, 0, 0}, lineWeight), side);
        return std::accumulate(alpha.begin(), alpha.end(), 0.0);
    };
    if (GetParam().raised) {
        // A raised weight must draw over 30% more ink than drawing with a line weight of 0.
        EXPECT_GT(ink(weight), 1.3 * ink(0));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Glyphs, SmallLineWeight,
    ::testing::Values(
        LineWeightCase{"stroked square",
                       R"(<path d="M5 5h14v14H5z" fill="none" stroke="currentColor" stroke-width="2"/>)", true},
        LineWeightCase{"square of filled lines",
                       R"(<g fill="currentColor"><path d="M4 4h16v16H4zM6 6v12h12V6z" fill-rule="evenodd"/></g>)",
                       true},
        LineWeightCase{"rows close together",
                       R"(<g fill="none" stroke="currentColor" stroke-width="2">)"
                       R"(<path d="M3 4h18M3 7h18M3 10h18M3 13h18M3 16h18M3 19h18"/></g>)",
                       false}),
    [](const auto& info) {
        // Test names come from the description, with spaces replaced by underscores.
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// A filled glyph's alpha as drawn at 16 pixels, shifted as smallGlyph chooses.
std::vector<float> smallGlyphAlpha(const char* drawing) {
    constexpr int side = 16;
    const SymbolView glyph{"glyph", SymbolKind::Mask, false, true, 0, drawing, {0.0f, 0.0f, 24.0f}, 0.0f,
                           kNoDominantPalette};
    const Composition composition{0, kNoBadge, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark,
                                  Treatment::Plain, kBlue};
    // smallGlyph chooses the box for the glyph at this side. symbolElement draws the glyph into
    // that box, and drawAlpha returns its coverage.
    const SmallGlyph drawn = smallGlyph(glyph, layoutOf(composition, side, true), side);
    return drawAlpha(symbolElement(glyph, drawn.box, true, Rgb{0, 0, 0}), side);
}

TEST(SmallGlyphShift, PutsEdgesOnWholePixels) {
    // At 2/3 pixel a unit its edges lie a third of a pixel off whole ones.
    for (const float alpha : smallGlyphAlpha(R"(<path d="M4 4h15v15H4z" fill="currentColor"/>)"))
        EXPECT_TRUE(alpha < 0.01f || alpha > 0.99f) << alpha;
}

TEST(SmallGlyphShift, KeepsAThinOpeningClearBeforeTheOutsideEdges) {
    // A box on even units with a one-pixel slot on odd ones.
    const auto alpha = smallGlyphAlpha(R"(<path d="M2 2h20v20H2zM9 7v10h2V7z" fill="currentColor"/>)");
    float clearest = 1.0f;
    // Row 8 from x 4 to 11 crosses the slot. At least one pixel there must be nearly clear, under
    // 0.1, so the shift has not closed the slot.
    for (int x = 4; x < 12; ++x) clearest = std::min(clearest, alpha[8 * 16 + x]);
    EXPECT_LT(clearest, 0.1f);
}

TEST(SmallGlyphShift, DrawsAGlyphPastItsKeylineSmallerToKeepThePictureEdgeClear) {
    // Ink across the whole 24-unit grid: drawn at the tile's width it would touch the picture's sides.
    const auto alpha = smallGlyphAlpha(R"(<path d="M0 1h24v22H0z" fill="currentColor"/>)");
    constexpr int side = 16;
    int inkedColumns = 0;
    // At least 12 of the 16 columns in row 8 must be over half inked, while every pixel on the
    // picture's four edges stays under 0.02 alpha.
    for (int x = 0; x < side; ++x) inkedColumns += alpha[8 * side + x] > 0.5f;
    EXPECT_GE(inkedColumns, 12);
    for (int i = 0; i < side; ++i)
        for (const std::size_t p : {std::size_t(i), std::size_t((side - 1) * side + i), std::size_t(i * side),
                                    std::size_t(i * side + side - 1)})
            EXPECT_LT(alpha[p], 0.02f) << p;
}

// The SVG document drawn by librsvg and by QtSvg against the picture.
struct SvgCase {
    Composition composition;
    int side;
};

class SvgOfComposition : public ComposerOnFixture, public ::testing::WithParamInterface<SvgCase> {};

// Draws the composition three ways: with composePicture, with compositionSvg rendered by librsvg,
// and with the same SVG rendered by QtSvg. librsvg's floating colours are clamped to 0..255 and
// rounded to bytes, and both renderings must stay within a mean difference of 3.0 of the picture.
TEST_P(SvgOfComposition, DrawsLikeThePicture) {
    const int side = GetParam().side;
    const auto picture = composer_.composePicture(GetParam().composition, side);
    const std::string svg = compositionSvg(GetParam().composition, fixture_.model, side);
    const auto byLibrsvg = renderSvg(svg, side, side);
    ASSERT_TRUE(byLibrsvg);
    std::vector<std::uint8_t> librsvgBytes(picture.size());
    for (std::size_t i = 0; i < librsvgBytes.size(); ++i)
        librsvgBytes[i] = std::uint8_t(std::lround(std::clamp(byLibrsvg->colour[i], 0.0f, 255.0f)));
    EXPECT_LT(meanDifference(librsvgBytes, picture), 3.0) << svg;

    QSvgRenderer renderer(QByteArray::fromStdString(svg));
    ASSERT_TRUE(renderer.isValid());
    QImage image(side, side, QImage::Format_RGB888);
    // The image starts white, so any area the SVG leaves unpainted shows up as white against the
    // picture.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    std::vector<std::uint8_t> qtBytes(picture.size());
    // The image is copied row by row because QImage scan lines may be padded beyond side * 3
    // bytes.
    for (int y = 0; y < side; ++y) std::memcpy(&qtBytes[std::size_t(y) * side * 3], image.constScanLine(y), side * 3);
    EXPECT_LT(meanDifference(qtBytes, picture), 3.0);
}

INSTANTIATE_TEST_SUITE_P(
    Compositions, SvgOfComposition,
    ::testing::Values(
        SvgCase{{kSquare, kNoBadge, TileShape::RoundedSquare, TileFill::Gradient, Tone::Dark, Treatment::Plain, 2},
                256},
        SvgCase{{kDisc, kNoBadge, TileShape::Circle, TileFill::Flat, Tone::Light, Treatment::SoftShadow, 5}, 256},
        SvgCase{{kSquare, testing::kOutlineSquare, TileShape::Squircle, TileFill::Gradient, Tone::Light,
                 Treatment::LongShadow, 7},
                256},
        SvgCase{{testing::kOutlineSquare, kNoBadge, TileShape::None, TileFill::Flat, Tone::Dark, Treatment::LongShadow,
                 0},
                256},
        // Small sides: raised and shifted glyph lines, an outlined emoji.
        SvgCase{{testing::kOutlineSquare, kNoBadge, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark,
                 Treatment::Plain, kBlue},
                16},
        SvgCase{{kDisc, kNoBadge, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark, Treatment::Plain, kBlue}, 16}));


// A designer style's SVG is made of shapes every renderer draws alike, and its
// icon layer over the background is its picture.
INSTANTIATE_TEST_SUITE_P(
    Designs, SvgOfComposition,
    ::testing::Values(SvgCase{designed(DesignStyle::PixelArt, kDisc), 128},
                      SvgCase{designed(DesignStyle::Neon, testing::kOutlineSquare), 128},
                      SvgCase{designed(DesignStyle::Glossy, kSquare, testing::kLock), 128},
                      SvgCase{designed(DesignStyle::Isometric, kDisc), 128},
                      SvgCase{designed(DesignStyle::HandDrawn, kSquare), 128},
                      SvgCase{designed(DesignStyle::Duotone, kDisc), 128},
                      SvgCase{designed(DesignStyle::Glass, kSquare), 128},
                      SvgCase{designed(DesignStyle::PaperCut, kSquare), 128},
                      SvgCase{designed(DesignStyle::Sticker, kSquare, testing::kLock), 128},
                      SvgCase{designed(DesignStyle::Neon, testing::kOutlineSquare), 24}));

TEST_F(ComposerOnFixture, PixelArtShowsItsCellsAtSmallSides) {
    // At 32 pixels a cell is two pixels a side: every aligned 2 x 2 block is one colour.
    constexpr int side = 32;
    const auto rgb = composer_.composePicture(designed(DesignStyle::PixelArt, kDisc), side);
    // Steps through the aligned 2 x 2 blocks and compares the other three pixels of each block
    // with its top-left pixel.
    for (int y = 0; y < side; y += 2)
        for (int x = 0; x < side; x += 2)
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}})
                EXPECT_EQ(pixelAt(rgb, side, x + dx, y + dy), pixelAt(rgb, side, x, y)) << x << "," << y;
}

class DesignLayers : public ComposerOnFixture, public ::testing::WithParamInterface<DesignStyle> {};

TEST_P(DesignLayers, IconLayerOverTheBackgroundIsThePicture) {
    const Composition composition = designed(GetParam(), kSquare);
    const auto picture = composer_.composePicture(composition, kSide);
    const auto icon = composer_.composeLayer(composition, kSide, PictureLayer::Icon);
    std::vector<std::uint8_t> over(picture.size());
    // Composites the RGBA icon layer over the 0xF0 background with straight alpha: colour * alpha
    // + 0xF0 * (255 - alpha), divided by 255 and rounded. The result must stay within a mean of
    // 1.0 of the picture.
    for (std::size_t p = 0; p < picture.size() / 3; ++p)
        for (int k = 0; k < 3; ++k)
            over[p * 3 + k] = std::uint8_t(std::lround((icon[p * 4 + k] * icon[p * 4 + 3] +
                                                        0xF0 * (255 - icon[p * 4 + 3])) / 255.0));
    EXPECT_LT(meanDifference(over, picture), 1.0);
    // The foreground holds the symbol alone, in the middle of the picture.
    const auto foreground = composer_.composeLayer(composition, kSide, PictureLayer::Foreground);
    // Byte 3 is the top-left pixel's alpha, which must be fully transparent. The centre pixel's
    // alpha must be above 200.
    EXPECT_EQ(foreground[3], 0);
    EXPECT_GT(foreground[(std::size_t(kSide / 2) * kSide + kSide / 2) * 4 + 3], 200);
}

INSTANTIATE_TEST_SUITE_P(Designs, DesignLayers,
                         ::testing::Values(DesignStyle::PixelArt, DesignStyle::Neon, DesignStyle::Glossy,
                                           DesignStyle::Isometric, DesignStyle::HandDrawn, DesignStyle::Duotone,
                                           DesignStyle::Glass, DesignStyle::PaperCut, DesignStyle::Sticker));

}  // namespace
}  // namespace nano
