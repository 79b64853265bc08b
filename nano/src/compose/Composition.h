#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace nano {

enum class TileShape : std::uint8_t { None, RoundedSquare, Squircle, Circle };
enum class TileFill : std::uint8_t { Flat, Gradient };
// Dark: a coloured tile with a white glyph. Light: a pale tile with a coloured glyph.
// Deep: a tile of the palette's hue darkened under a third of full value, with
// a light glyph of that hue (dark mode); only when asked for.
enum class Tone : std::uint8_t { Dark, Light, Deep };
enum class Treatment : std::uint8_t { Plain, SoftShadow, LongShadow };

// How a second symbol (`badge`) sits with the main one, which is drawn first:
// Badge: small, on a disc in the bottom right corner;
// Inside: within the main symbol, in the room its shape leaves (`room`),
//   knocked out of a filled glyph;
// Over: large, over the main symbol's bottom right, parted from it by a gap;
// On: on top of the main symbol, which sits lower, parted by a gap;
// Pair: side by side, the second on the right, parted by a gap.
// A designer's way of drawing the whole icon, a transformation of its vector
// parts (see style/DesignedSvg.h); None draws the tile, treatment and symbols
// as they are.
enum class DesignStyle : std::uint8_t {
    None, PixelArt, Neon, Glossy, Isometric, HandDrawn, Duotone, Glass, PaperCut, Sticker
};
inline constexpr unsigned kDesignStyles = 10;

enum class Arrangement : std::uint8_t { Badge, Inside, Over, On, Pair };

inline constexpr std::uint32_t kNoBadge = 0xFFFFFFFFu;

// One icon: a tile, a main symbol with a treatment, and maybe a second symbol
// arranged with it. Symbols are indices into the model.
struct Composition {
    std::uint32_t symbol = 0;
    std::uint32_t badge = kNoBadge;
    TileShape shape = TileShape::RoundedSquare;
    TileFill fill = TileFill::Flat;
    Tone tone = Tone::Dark;
    Treatment treatment = Treatment::Plain;
    std::uint8_t palette = 0;
    Arrangement arrangement = Arrangement::Badge;
    std::uint8_t room = 0;  // Inside: which of the containers' rooms (see CompositionLayout.h)
    DesignStyle design = DesignStyle::None;
    std::uint8_t variant = 0;  // the seed's turn of a design that varies its lines (hand drawn)

    bool hasBadge() const { return badge != kNoBadge; }
    bool operator==(const Composition&) const = default;
};

struct Rgb {
    float r, g, b;  // 0..255
};

struct Palette {
    std::string_view name;  // the colour word that picks it
    Rgb base;               // the tile of a dark tone, the glyph of a light one
    Rgb onBase;             // a glyph drawn on the base colour
    bool bareGlyph;         // distinct enough from a black glyph to draw one without a tile
};

inline constexpr std::array<Palette, 13> kPalettes = {{
    {"red", {229, 57, 53}, {255, 255, 255}, true},
    {"orange", {245, 124, 0}, {255, 255, 255}, true},
    {"yellow", {249, 168, 37}, {255, 255, 255}, true},
    {"green", {67, 160, 71}, {255, 255, 255}, true},
    {"teal", {0, 137, 123}, {255, 255, 255}, true},
    {"blue", {30, 136, 229}, {255, 255, 255}, true},
    {"indigo", {57, 73, 171}, {255, 255, 255}, true},
    {"purple", {142, 36, 170}, {255, 255, 255}, true},
    {"pink", {216, 27, 96}, {255, 255, 255}, true},
    {"brown", {109, 76, 65}, {255, 255, 255}, false},
    {"gray", {84, 110, 122}, {255, 255, 255}, false},
    {"black", {38, 50, 56}, {255, 255, 255}, false},
    {"white", {250, 250, 250}, {55, 71, 79}, false},
}};
// The palettes the seed chooses from when the prompt names no colour.
inline constexpr std::size_t kOpenPalettes = 12;

// The palette a colour word picks ("red", "violet", "grey"), if it is one.
std::optional<std::uint8_t> paletteOfWord(std::string_view word);

const char* shapeName(TileShape shape);
const char* treatmentName(Treatment treatment);
const char* designName(DesignStyle design);

}  // namespace nano
