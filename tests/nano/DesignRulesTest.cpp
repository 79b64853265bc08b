/*
 * Tests the rules that decide how an icon composition is coloured, laid out and allowed. It checks
 * WCAG 3:1 contrast of glyphs, emoji and outlines against what they lie on, across palettes,
 * shapes, fills, tones and design styles. It also checks badge, arrangement and container
 * geometry, the keyline fit, the accept and reject decisions against a parts model, and what
 * survives at small sizes. insideTile, coveredShare, inkOf and overlap measure layouts in
 * normalised tile coordinates or pixel boxes. The parameterised suites each give a table of cases
 * with expected outcomes.
 */
#include "compose/CompositionColours.h"
#include "compose/CompositionLayout.h"
#include "compose/DesignRules.h"
#include "compose/SymbolOutline.h"
#include "style/DesignColours.h"
#include "PartsFixture.h"
#include "SymbolSet.h"
#include "WcagContrast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <numbers>

namespace nano {
namespace {

using testing::kDisc;
using testing::kLock;
using testing::kOutlineSquare;
using testing::kSquare;
using testing::kWcagGraphicsContrast;
using testing::wcagContrast;

// Walks every palette with each of four shapes, two fills and three tones, built by casting the
// loop counters to the enums. The glyph is checked against both ends of the tile's gradient,
// because a flat fill gives equal ends and a gradient gives differing ones. The badge glyph is
// checked against the disc even though the composition has no badge.
TEST(DesignRules, EveryGlyphKeepsThreeToOneAgainstWhatItIsDrawnOn) {
    for (std::uint8_t palette = 0; palette < kPalettes.size(); ++palette)
        for (int shape = 0; shape < 4; ++shape)
            for (int fill = 0; fill < 2; ++fill)
                for (int tone = 0; tone < 3; ++tone) {
                    const Composition composition{kSquare, kNoBadge, TileShape(shape), TileFill(fill), Tone(tone),
                                                  Treatment::Plain, palette};
                    const CompositionColours colours = coloursOf(composition, testing::kFixtureBackground);
                    // Labels a failure with the palette name followed by the digits of shape, fill
                    // and tone. For example, "012" is shape 0, fill 1, tone 2.
                    const std::string where = std::string(kPalettes[palette].name) + " " +
                                              std::to_string(shape) + std::to_string(fill) + std::to_string(tone);
                    EXPECT_GE(wcagContrast(colours.glyph, colours.tileTopLeft), kWcagGraphicsContrast) << where;
                    EXPECT_GE(wcagContrast(colours.glyph, colours.tileBottomRight), kWcagGraphicsContrast) << where;
                    EXPECT_GE(wcagContrast(colours.badgeGlyph, colours.disc), kWcagGraphicsContrast) << where;
                }
}

// Every symbol the rules let be drawn, in every designer style and without
// one, keeps 3:1 at its silhouette: a glyph's ink against what it lies on,
// an emoji's ink or else its outline.
TEST(DesignRules, EverySymbolKeepsThreeToOneAtItsSilhouetteInEveryStyle) {
    const testing::PartsFixture fixture;
    // The disc stands in as the emoji in this loop, and its ink is known only by its luminance,
    // not by a colour.
    const double discInk = fixture.model.symbol(testing::kDisc).inkLuminance;
    // The WCAG contrast ratio computed from two relative luminances, with the lighter one on top.
    // Luminances 1 and 0 give (1.05)/(0.05) = 21, the largest ratio possible.
    const auto luminanceContrast = [](double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); };
    // Counts the compositions the rules accept. The final check that this exceeds 1000 makes sure
    // the filter has not quietly skipped nearly every case.
    int drawn = 0;
    // Shape starts at 1 here, so shape 0 is left out of this sweep.
    for (unsigned design = 0; design < kDesignStyles; ++design)
        for (std::uint8_t palette = 0; palette < kPalettes.size(); ++palette)
            for (int shape = 1; shape < 4; ++shape)
                for (int fill = 0; fill < 2; ++fill)
                    for (int tone = 0; tone < 3; ++tone)
                        for (const std::uint32_t symbol : {kSquare, kOutlineSquare, testing::kDisc}) {
                            Composition composition{symbol, kNoBadge, TileShape(shape), TileFill(fill), Tone(tone),
                                                    Treatment::Plain, palette};
                            composition.design = DesignStyle(design);
                            // Only compositions the rules would let be drawn are held to the
                            // contrast bar.
                            if (!followsDesignRules(composition, fixture.model)) continue;
                            ++drawn;
                            const std::string where = std::string(designName(composition.design)) + " " +
                                                      std::string(kPalettes[palette].name) + " " + std::to_string(shape) +
                                                      std::to_string(fill) + std::to_string(tone) + " " +
                                                      std::to_string(symbol);
                            Rgb under[2];
                            Rgb glyph;
                            // Without a design style, the glyph lies on the two tile gradient
                            // ends. With a style, the style's own pair of under colours is what it
                            // lies on.
                            if (composition.design == DesignStyle::None) {
                                const CompositionColours colours = coloursOf(composition, testing::kFixtureBackground);
                                under[0] = colours.tileTopLeft, under[1] = colours.tileBottomRight, glyph = colours.glyph;
                            } else {
                                const DesignColours colours = designColours(composition, testing::kFixtureBackground);
                                under[0] = colours.under[0], under[1] = colours.under[1], glyph = colours.glyph;
                                // A sticker's silhouette is its white cut.
                                if (composition.design == DesignStyle::Sticker)
                                    for (const Rgb& tile : {colours.tileTopLeft, colours.tileBottomRight})
                                        EXPECT_GE(wcagContrast(Rgb{255, 255, 255}, tile), kWcagGraphicsContrast) << where;
                            }
                            // The square and the outline square are glyphs: their ink must keep
                            // 3:1 against both under colours. The disc, as an emoji, goes on to
                            // the outline checks below.
                            if (symbol != testing::kDisc) {
                                for (const Rgb& colour : under)
                                    EXPECT_GE(wcagContrast(glyph, colour), kWcagGraphicsContrast) << where;
                                continue;
                            }
                            // An emoji whose ink already contrasts with both under colours needs
                            // no outline, so the case ends here.
                            if (luminanceContrast(discInk, testing::wcagLuminance(under[0])) >= kWcagGraphicsContrast &&
                                luminanceContrast(discInk, testing::wcagLuminance(under[1])) >= kWcagGraphicsContrast)
                                continue;
                            // Otherwise an outline must exist and contrast with both under
                            // colours. Without a style it comes from symbolOutline at a 128-pixel
                            // side. With a style, designOutline reports through its return value
                            // whether it found one.
                            Rgb outline{};
                            if (composition.design == DesignStyle::None) {
                                const auto ring = symbolOutline(composition, fixture.model.symbol(symbol),
                                                                coloursOf(composition, testing::kFixtureBackground), 128);
                                ASSERT_TRUE(ring) << where;
                                outline = ring->colour;
                            } else {
                                ASSERT_TRUE(designOutline(discInk, under, outline)) << where;
                            }
                            for (const Rgb& colour : under)
                                EXPECT_GE(wcagContrast(outline, colour), kWcagGraphicsContrast) << where;
                        }
    EXPECT_GT(drawn, 1000);
}

TEST(DesignRules, ADeepToneIsATrulyDarkTileInEveryPalette) {
    // The HSV value: the brightest channel divided by 255. For example, a tile of (80, 40, 20)
    // gives 80/255 ≈ 0.31.
    const auto value = [](Rgb c) { return std::max({c.r, c.g, c.b}) / 255.0; };
    // Both fills are tried, and both ends are checked, so a gradient cannot brighten one end past
    // 0.35.
    for (std::uint8_t palette = 0; palette < kPalettes.size(); ++palette)
        for (const TileFill fill : {TileFill::Flat, TileFill::Gradient}) {
            const CompositionColours colours = coloursOf(
                {kSquare, kNoBadge, TileShape::Squircle, fill, Tone::Deep, Treatment::Plain, palette},
                testing::kFixtureBackground);
            EXPECT_LT(value(colours.tileTopLeft), 0.35) << kPalettes[palette].name;
            EXPECT_LT(value(colours.tileBottomRight), 0.35) << kPalettes[palette].name;
        }
}

// Whether u, v (-1..1 across the tile) lies inside the tile's outline.
bool insideTile(TileShape shape, double u, double v) {
    // Every outline here is symmetric about both axes, so folding u and v into the first quadrant
    // checks all four corners at once.
    u = std::abs(u);
    v = std::abs(v);
    if (u > 1 || v > 1) return false;
    if (shape == TileShape::Circle) return u * u + v * v <= 1;
    // A superellipse with exponent 4.5 lies between the circle (exponent 2) and the square.
    if (shape == TileShape::Squircle) return std::pow(u, 4.5) + std::pow(v, 4.5) <= 1;
    // Every other shape, including none, is taken as a square with corners rounded by a radius of
    // 0.44 of the half side.
    constexpr double r = 0.44;
    // A point is inside if it falls in the straight central bands, or within the corner circle
    // centred at (0.56, 0.56). For example, u = v = 0.9 lies 0.48 from that centre, which is more
    // than 0.44, so it is outside.
    return u <= 1 - r || v <= 1 - r || std::hypot(u - (1 - r), v - (1 - r)) <= r;
}

// Share of the square box covered by the circle, by 200 x 200 samples.
double coveredShare(const PixelBox& box, const PixelCircle& circle) {
    // Samples the midpoint of each of 200 × 200 cells, 40,000 in total. The result runs from 0 (no
    // sample covered) to 1 (every sample covered).
    constexpr int kSamples = 200;
    int inside = 0;
    for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i) {
            const double x = box.left + (i + 0.5) / kSamples * box.size, y = box.top + (j + 0.5) / kSamples * box.size;
            inside += std::hypot(x - circle.x, y - circle.y) <= circle.radius;
        }
    return double(inside) / (kSamples * kSamples);
}

// Across four picture sides and all four shapes, the locked badge must fit in its disc, the disc
// must sit past the tile centre on both axes, and the ring must stay within the tile. The ring may
// cover at most a tenth of the main symbol's ink.
TEST(DesignRules, BadgeIsAThirdOfTheTileInItsCornerCoveringATenthOfTheSymbolAtMost) {
    for (const int side : {64, 128, 256, 1024})
        for (int shape = 0; shape < 4; ++shape) {
            const Composition composition{kSquare, kLock, TileShape(shape), TileFill::Flat, Tone::Dark,
                                          Treatment::Plain, 0};
            const CompositionLayout layout = layoutOf(composition, side, false);
            ASSERT_TRUE(layout.ring && layout.disc && layout.badge);
            const std::string where = std::to_string(side) + " shape " + std::to_string(shape);
            const double tileRadius = layout.tile.size / 2, centre = layout.tile.left + tileRadius;
            // The disc's diameter is at most 0.37 of the tile's side, which is about a third.
            EXPECT_LE(2 * layout.disc->radius / layout.tile.size, 0.37) << where;
            EXPECT_GT(layout.disc->x, centre) << where;
            EXPECT_GT(layout.disc->y, centre) << where;
            // The ring lies a unit (a 64th of the side) inside the tile's outline (a rounded square without
            // a tile), so the tile's colour parts it from the background at every size.
            const double clearRadius = layout.ring->radius + 0.999 * side / 64.0;
            // Sixty-four points around the widened ring are mapped into -1..1 tile coordinates and
            // each must lie inside the tile's outline.
            for (int k = 0; k < 64; ++k) {
                const double angle = 2 * std::numbers::pi * k / 64;
                const double u = (layout.ring->x + clearRadius * std::cos(angle) - centre) / tileRadius;
                const double v = (layout.ring->y + clearRadius * std::sin(angle) - centre) / tileRadius;
                EXPECT_TRUE(insideTile(TileShape(shape), u, v)) << where << " at " << k;
            }
            // The keyline box of the main symbol (its ink's extent) under the ring.
            const double inset = layout.main.size * (1 - builder::kKeylineShare) / 2;
            const PixelBox ink{layout.main.left + inset, layout.main.top + inset, layout.main.size - 2 * inset};
            EXPECT_LE(coveredShare(ink, *layout.ring), 0.10) << where;
        }
}

// The keyline box of a symbol (its ink's extent).
PixelBox inkOf(const PixelBox& box) {
    const double inset = box.size * (1 - builder::kKeylineShare) / 2;
    return {box.left + inset, box.top + inset, box.size - 2 * inset};
}

double overlap(const PixelBox& a, const PixelBox& b) {
    // The width and height of the intersection. Either one is negative when the boxes miss each
    // other on that axis.
    const double w = std::min(a.left + a.size, b.left + b.size) - std::max(a.left, b.left);
    const double h = std::min(a.top + a.size, b.top + b.size) - std::max(a.top, b.top);
    // Negative extents are clamped to zero, so disjoint boxes give 0. For a box at 0 of size 10
    // and one at 5 of size 10, the result is 5 × 5 = 25.
    return std::max(0.0, w) * std::max(0.0, h);
}

// Each two-symbol arrangement is tried on all four shapes at three sides. A second symbol is
// present and no ring is drawn, unlike the corner badge layout.
TEST(DesignRules, ArrangedSymbolsBothShowInsideTheTile) {
    for (const Arrangement arrangement : {Arrangement::Over, Arrangement::On, Arrangement::Pair})
        for (int shape = 0; shape < 4; ++shape)
            for (const int side : {48, 128, 1024}) {
                Composition composition{kSquare, kLock, TileShape(shape), TileFill::Flat, Tone::Dark,
                                        Treatment::Plain, 0};
                composition.arrangement = arrangement;
                const CompositionLayout layout = layoutOf(composition, side, false);
                ASSERT_TRUE(layout.badge && !layout.ring) << side;
                const std::string where = std::to_string(int(arrangement)) + " shape " + std::to_string(shape) +
                                          " at " + std::to_string(side);
                const PixelBox main = inkOf(layout.main), second = inkOf(*layout.badge);
                // Each symbol keeps most of its ink clear of the other and of its gap.
                const PixelBox cut{second.left - layout.gap, second.top - layout.gap, second.size + 2 * layout.gap};
                EXPECT_LE(overlap(main, cut) / (main.size * main.size), 0.35) << where;
                EXPECT_GE(second.size, 0.35 * main.size) << where;
                EXPECT_GE(layout.gap, 1.0) << where;
                // Both inks lie on the tile (the corners of a symbol's ink square are mostly empty:
                // on a round tile its inscribed circle is checked).
                const double tileRadius = layout.tile.size / 2, centre = layout.tile.left + tileRadius;
                // For each ink, 16 points on its inscribed circle are converted into tile
                // coordinates and must lie inside the tile's outline.
                for (const PixelBox& ink : {main, second}) {
                    const double u = (ink.left + ink.size / 2 - centre) / tileRadius;
                    const double v = (ink.top + ink.size / 2 - centre) / tileRadius;
                    const double r = ink.size / 2 / tileRadius;
                    for (int k = 0; k < 16; ++k) {
                        const double angle = 2 * std::numbers::pi * k / 16;
                        EXPECT_TRUE(insideTile(TileShape(shape), u + r * std::cos(angle), v + r * std::sin(angle)))
                            << where;
                    }
                }
            }
}

TEST(DesignRules, ASymbolInsideAContainerSitsInItsRoom) {
    struct Room {
        const char* container;
        // For example, a least of 0.38 and a most of 0.5 put the content centre between 38% and
        // 50% of the way down the container.
        double least, most;  // the content's centre, in shares of the container's box from its top
    };
    for (const Room& room : {Room{"message-circle", 0.38, 0.5}, Room{"map-marker", 0.3, 0.45},
                             Room{"file-text", 0.52, 0.65}, Room{"square", 0.45, 0.55}}) {
        Composition composition{kSquare, kLock, TileShape::Squircle, TileFill::Flat, Tone::Dark, Treatment::Plain, 0};
        composition.arrangement = Arrangement::Inside;
        // The room is looked up by the container's name.
        composition.room = containerRoom(room.container);
        const CompositionLayout layout = layoutOf(composition, 128, false);
        ASSERT_TRUE(layout.badge && !layout.ring);
        // The badge centre measured from the main box's top, as a share of its size. The badge's
        // own size must stay between 0.3 and 0.5 of the main box.
        const double centre = (layout.badge->top + layout.badge->size / 2 - layout.main.top) / layout.main.size;
        EXPECT_GE(centre, room.least) << room.container;
        EXPECT_LE(centre, room.most) << room.container;
        EXPECT_LE(layout.badge->size, 0.5 * layout.main.size) << room.container;
        EXPECT_GE(layout.badge->size, 0.3 * layout.main.size) << room.container;
    }
}

TEST(DesignRules, KeylineFitGivesEveryInkTheSameExtent) {
    // A 24-unit source grid starting at the origin.
    const SymbolFrame grid{0.0f, 0.0f, 24.0f};
    // A small square, a near-full circle, a wide bar and a tall bar: inks of very different
    // extents and aspect ratios.
    for (const char* drawing : {"<path d=\"M10 10h4v4h-4z\"/>", "<circle cx=\"12\" cy=\"12\" r=\"11\"/>",
                                "<path d=\"M2 9h20v6H2z\"/>", "<path d=\"M3 3h6v18H3z\"/>"}) {
        builder::SourceSymbol symbol{"shape", SymbolKind::Mask, false, true, {}, drawing, grid};
        const auto fit = builder::fitSymbol(symbol, 0.0);
        ASSERT_TRUE(fit) << drawing;
        // Measured again in its fitted frame, the ink's larger side spans the keyline share of it, centred.
        symbol.sourceBox = fit->frame;
        const auto again = builder::fitSymbol(symbol, 0.0);
        ASSERT_TRUE(again) << drawing;
        EXPECT_NEAR(again->frame.side / fit->frame.side, 1.0, 0.03) << drawing;
        EXPECT_NEAR((again->frame.left - fit->frame.left) / fit->frame.side, 0.0, 0.02) << drawing;
        EXPECT_NEAR((again->frame.top - fit->frame.top) / fit->frame.side, 0.0, 0.02) << drawing;
    }
}

struct RuleCase {
    const char* name;
    Composition composition;
    bool follows;
};

class DesignRuleCases : public ::testing::TestWithParam<RuleCase> {
protected:
    // Appends three symbols after the parts fixture's own. The constants kBlackCat, kRoundedSquare
    // and kOtherSetKey assume that they land at indices 8, 9 and 10.
    static ModelContent content() {
        ModelContent content = testing::partsFixtureContent();
        // A dark emoji, an emoji sharing the square's name, a glyph of another set.
        content.sources.push_back({"Other glyphs", "MIT"});
        content.symbols.push_back({"black cat", SymbolKind::Colour, false, false, 1,
                                   "<circle cx=\"12\" cy=\"12\" r=\"10\" fill=\"#101010\"/>", {0, 0, 24}, 0.01f});
        content.symbols.push_back({"square-rounded", SymbolKind::Mask, false, true, 0,
                                   "<path d=\"M4 4h16v16H4z\"/>", {0, 0, 24}, 0.0f});
        content.symbols.push_back({"key", SymbolKind::Mask, false, true, 3, "<path d=\"M4 4h16v16H4z\"/>",
                                   {0, 0, 24}, 0.0f});
        return content;
    }
    // Members initialise in declaration order. bytes_ and reason_ must come before model_, which
    // parses from the first and reports into the second.
    std::vector<std::uint8_t> bytes_ = serializeModel(content());
    std::string reason_;
    PartsModel model_ = *PartsModel::parse(bytes_, reason_);
};

constexpr std::uint32_t kBlackCat = 8, kRoundedSquare = 9, kOtherSetKey = 10;
// Palette indices used by the cases below. Case 5 uses a literal palette index.
constexpr std::uint8_t kBlack = 11, kYellow = 2;

// Each case states whether followsDesignRules should accept its composition against the extended
// model.
TEST_P(DesignRuleCases, DecideWhetherTheCompositionMayBeDrawn) {
    EXPECT_EQ(followsDesignRules(GetParam().composition, model_), GetParam().follows);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DesignRuleCases,
    ::testing::Values(
        RuleCase{"GlyphOnYellow", {kSquare, kNoBadge, TileShape::Circle, TileFill::Gradient, Tone::Dark, Treatment::Plain, kYellow}, true},
        RuleCase{"DarkEmojiOnBlackTile", {kBlackCat, kNoBadge, TileShape::Circle, TileFill::Flat, Tone::Dark, Treatment::Plain, kBlack}, false},
        RuleCase{"DarkEmojiOnPaleTile", {kBlackCat, kNoBadge, TileShape::Circle, TileFill::Flat, Tone::Light, Treatment::Plain, kBlack}, true},
        RuleCase{"GlyphBadgeOfTheSameSet", {kSquare, kLock, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark, Treatment::Plain, 5}, true},
        RuleCase{"EmojiBadgeOnAGlyph", {kSquare, kDisc, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark, Treatment::Plain, 5}, false},
        RuleCase{"OutlineBadgeOnAFilledGlyph", {kLock, kOutlineSquare, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark, Treatment::Plain, 5}, false},
        RuleCase{"BadgeOfAnotherSet", {kSquare, kOtherSetKey, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark, Treatment::Plain, 5}, false},
        RuleCase{"BadgeNamingTheSameThing", {kSquare, kRoundedSquare, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark, Treatment::Plain, 5}, false},
        RuleCase{"EmojiBadgeOnText", {testing::kLetterA, kDisc, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark, Treatment::Plain, 5}, true},
        RuleCase{"TextBadgeOnAGlyph", {kSquare, testing::kLetterA, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark, Treatment::Plain, 5}, true},
        RuleCase{"TextBadgeOnText", {testing::kLetterA, testing::kQuestionMark, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark, Treatment::Plain, 5}, false}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

// For small sides, the drawn composition is laid out with the small-size flag, and the grid
// glyph's ink must stay within the tile box yet fill enough of it.
TEST(SmallLayouts, GridGlyphInkFillsItsTileWithoutLeavingIt) {
    for (const int side : {16, 20, 24, 32})
        for (const TileShape shape : {TileShape::RoundedSquare, TileShape::Squircle, TileShape::Circle}) {
            const Composition drawn = drawnComposition(
                {kSquare, kNoBadge, shape, TileFill::Flat, Tone::Dark, Treatment::Plain, 0}, side, SymbolKind::Mask);
            const CompositionLayout layout = layoutOf(drawn, side, true);
            // The grid's ink square: units 2 to 22 of 24.
            const double inkLeft = layout.main.left + layout.main.size / 12, inkSize = layout.main.size * 10 / 12;
            EXPECT_GE(inkLeft, layout.tile.left) << side;
            EXPECT_LE(inkLeft + inkSize, layout.tile.left + layout.tile.size) << side;
            // Nor is it lost in it: about as much of the tile as at 128 pixels, half of a circle; at 24
            // and below, where a circle gives way to a tile to the picture's edges, most of the picture.
            const double least = side <= 24 ? 0.75 : drawn.shape == TileShape::Circle ? 0.5 : 0.6;
            EXPECT_GE(inkSize, least * side) << side;
            if (drawn.shape != TileShape::Circle) continue;
            const double centre = layout.tile.left + layout.tile.size / 2;
            // The ink corner farthest from the centre lies at the larger axis offset on both axes.
            // Its distance must stay within the circle's radius plus half a pixel.
            const double reach = std::max(std::abs(inkLeft - centre), std::abs(inkLeft + inkSize - centre));
            EXPECT_LE(std::hypot(reach, reach), layout.tile.size / 2 + 0.5) << side;  // half a pixel of antialiasing
        }
}

// Each case gives the kinds of the main symbol and the badge, a side, and the symbol and badge
// drawnComposition is expected to keep.
struct SmallCase {
    const char* name;
    SymbolKind mainKind, badgeKind;
    int side;
    std::uint32_t drawnSymbol, drawnBadge;
};

class SmallCompositions : public ::testing::TestWithParam<SmallCase> {};

// At small sizes one symbol is drawn: text asked for beside a symbol, else the main symbol.
TEST_P(SmallCompositions, KeepWhatReadsAtTheirSize) {
    const SmallCase& c = GetParam();
    // Symbol 1 is the main symbol and symbol 2 the badge. The cases only vary their kinds and the
    // side.
    const Composition composition{1, 2, TileShape::Circle, TileFill::Flat, Tone::Dark, Treatment::Plain, 0};
    const Composition drawn = drawnComposition(composition, c.side, c.mainKind, c.badgeKind);
    EXPECT_EQ(drawn.symbol, c.drawnSymbol);
    EXPECT_EQ(drawn.badge, c.drawnBadge);
}

// At side 32 and below one symbol survives: the badge when it is letters, otherwise the main
// symbol. At 128 both are kept.
INSTANTIATE_TEST_SUITE_P(
    Sides, SmallCompositions,
    ::testing::Values(SmallCase{"SymbolWithTextAt32", SymbolKind::Mask, SymbolKind::Letters, 32, 2, kNoBadge},
                      SmallCase{"EmojiWithTextAt16", SymbolKind::Colour, SymbolKind::Letters, 16, 2, kNoBadge},
                      SmallCase{"TextWithSymbolAt32", SymbolKind::Letters, SymbolKind::Mask, 32, 1, kNoBadge},
                      SmallCase{"SymbolWithSymbolAt32", SymbolKind::Mask, SymbolKind::Mask, 32, 1, kNoBadge},
                      SmallCase{"SymbolWithTextAt128", SymbolKind::Mask, SymbolKind::Letters, 128, 1, 2}),
    [](const ::testing::TestParamInfo<SmallCase>& info) { return info.param.name; });

struct TinyDesignCase {
    const char* name;
    DesignStyle design;
    int side;
    DesignStyle drawn;
};

class TinyDesigns : public ::testing::TestWithParam<TinyDesignCase> {};

// What a style draws around the symbol has no room at 24 pixels and below; a style of colours does.
TEST_P(TinyDesigns, KeepOnlyWhatHasRoom) {
    const TinyDesignCase& c = GetParam();
    Composition composition{1, kNoBadge, TileShape::RoundedSquare, TileFill::Flat, Tone::Dark, Treatment::Plain, 0};
    composition.design = c.design;
    // The design style drawnComposition keeps for a mask symbol with a colour badge at the given
    // side.
    EXPECT_EQ(drawnComposition(composition, c.side, SymbolKind::Mask, SymbolKind::Colour).design, c.drawn);
}

// Sticker, PaperCut and Glossy fall back to None at 24 and below, while Neon and Duotone survive
// at 16. Sticker is kept at 32.
INSTANTIATE_TEST_SUITE_P(
    Sides, TinyDesigns,
    ::testing::Values(TinyDesignCase{"StickerAt16", DesignStyle::Sticker, 16, DesignStyle::None},
                      TinyDesignCase{"PaperCutAt24", DesignStyle::PaperCut, 24, DesignStyle::None},
                      TinyDesignCase{"GlossyAt20", DesignStyle::Glossy, 20, DesignStyle::None},
                      TinyDesignCase{"StickerAt32", DesignStyle::Sticker, 32, DesignStyle::Sticker},
                      TinyDesignCase{"NeonAt16", DesignStyle::Neon, 16, DesignStyle::Neon},
                      TinyDesignCase{"DuotoneAt16", DesignStyle::Duotone, 16, DesignStyle::Duotone}),
    [](const ::testing::TestParamInfo<TinyDesignCase>& info) { return info.param.name; });

// An empty outline means no outline is expected. Only the red channel of an expected outline is
// compared.
struct OutlineCase {
    const char* name;
    SymbolKind kind;
    double inkLuminance;
    Rgb tile;
    TileShape shape;
    int side;
    std::optional<Rgb> outline;
};

class SymbolOutlineCases : public ::testing::TestWithParam<OutlineCase> {};

TEST_P(SymbolOutlineCases, SetsAnEmojiOffFromATileTooCloseToItsInk) {
    const OutlineCase& c = GetParam();
    // A view of a symbol with only its kind and ink luminance set, which is all these cases vary.
    const SymbolView main{"symbol", c.kind, false, false, 0, "", {0, 0, 24}, float(c.inkLuminance),
                          kNoDominantPalette};
    const Composition drawn{0, kNoBadge, c.shape, TileFill::Flat, Tone::Dark, Treatment::Plain, 0};
    // Both tile ends are the same colour, so the tile is flat.
    const auto outline = symbolOutline(drawn, main, CompositionColours{c.tile, c.tile, {}, {}, {}}, c.side);
    ASSERT_EQ(outline.has_value(), c.outline.has_value());
    if (!outline) return;
    EXPECT_EQ(outline->colour.r, c.outline->r);
    // Any outline drawn must be at least a pixel wide.
    EXPECT_GE(outline->width, 1.0);
}

constexpr Rgb kOrange{255, 165, 0}, kGrey{120, 120, 120}, kNavy{20, 40, 80};

// A pale emoji on orange gets a black outline at every listed side, and a dark emoji on grey gets
// a white one. A pale emoji on navy, a glyph, and an emoji without a tile get none.
INSTANTIATE_TEST_SUITE_P(
    Outlines, SymbolOutlineCases,
    ::testing::Values(
        OutlineCase{"PaleEmojiOnOrangeAt16", SymbolKind::Colour, 0.7, kOrange, TileShape::Circle, 16, Rgb{0, 0, 0}},
        OutlineCase{"PaleEmojiOnOrangeAt32", SymbolKind::Colour, 0.7, kOrange, TileShape::Circle, 32, Rgb{0, 0, 0}},
        OutlineCase{"PaleEmojiOnOrangeAt64", SymbolKind::Colour, 0.7, kOrange, TileShape::Circle, 64, Rgb{0, 0, 0}},
        OutlineCase{"DarkEmojiOnGrey", SymbolKind::Colour, 0.05, kGrey, TileShape::RoundedSquare, 16,
                    Rgb{255, 255, 255}},
        OutlineCase{"PaleEmojiOnNavy", SymbolKind::Colour, 0.9, kNavy, TileShape::RoundedSquare, 16, std::nullopt},
        OutlineCase{"GlyphOnOrange", SymbolKind::Mask, 0.0, kOrange, TileShape::RoundedSquare, 16, std::nullopt},
        OutlineCase{"EmojiWithoutATile", SymbolKind::Colour, 0.7, kOrange, TileShape::None, 16, std::nullopt}),
    [](const ::testing::TestParamInfo<OutlineCase>& info) { return info.param.name; });

}  // namespace
}  // namespace nano
