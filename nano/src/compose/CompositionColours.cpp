#include "compose/CompositionColours.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace nano {

namespace {

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

bool isPale(const Palette& palette) {
    return 0.3f * palette.base.r + 0.59f * palette.base.g + 0.11f * palette.base.b > 200.0f;
}

double leastContrast(Rgb ink, Rgb under, Rgb otherUnder) {
    return std::min(contrastRatio(ink, under), contrastRatio(ink, otherUnder));
}

// The preferred ink if it reads on both colours under it, otherwise the
// palette's colour darkened just enough (a dark ink in the palette's hue).
Rgb readableInk(Rgb preferred, Rgb under, Rgb otherUnder, Rgb hue) {
    constexpr double kMargin = 0.1;
    if (leastContrast(preferred, under, otherUnder) >= kLeastGlyphContrast + kMargin) return preferred;
    for (int step = 1; step <= 20; ++step) {
        const Rgb darker = mix(hue, kBlack, step * 0.05f);
        if (leastContrast(darker, under, otherUnder) >= kLeastGlyphContrast + kMargin) return darker;
    }
    return kBlack;
}

}  // namespace

Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb backgroundColour(std::uint32_t background) {
    return {static_cast<float>((background >> 16) & 0xFF), static_cast<float>((background >> 8) & 0xFF),
            static_cast<float>(background & 0xFF)};
}

double relativeLuminance(Rgb colour) {
    const auto linear = [](float channel) {
        const double c = std::clamp(channel, 0.0f, 255.0f) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

double contrastRatio(double luminanceA, double luminanceB) {
    const auto [dark, light] = std::minmax(luminanceA, luminanceB);
    return (light + 0.05) / (dark + 0.05);
}

double contrastRatio(Rgb a, Rgb b) { return contrastRatio(relativeLuminance(a), relativeLuminance(b)); }

namespace {

// The palette's hue at value (its brightest channel) of full value at most, a
// pale palette's a near-black slate.
Rgb deepened(const Palette& palette, float value) {
    const Rgb hue = isPale(palette) ? palette.onBase : palette.base;
    const float brightest = std::max({hue.r, hue.g, hue.b, 1.0f});
    const float scale = std::min(1.0f, value * 255.0f / brightest);
    return {hue.r * scale, hue.g * scale, hue.b * scale};
}

// A dark-mode tile: both ends of its gradient under a third of full value, the
// glyph the palette's colour lightened until it reads (white at the most).
// It reads at 7:1, so thin lines (a terminal's prompt) stay clear on the near-black tile.
constexpr double kDeepGlyphContrast = 7.0;

CompositionColours deepColours(const Composition& composition) {
    constexpr float kTopValue = 0.30f, kBottomValue = 0.20f;
    const Palette& palette = kPalettes[composition.palette];
    CompositionColours colours{};
    colours.tileTopLeft = colours.tileBottomRight = deepened(palette, (kTopValue + kBottomValue) / 2);
    if (composition.fill == TileFill::Gradient) {
        colours.tileTopLeft = deepened(palette, kTopValue);
        colours.tileBottomRight = deepened(palette, kBottomValue);
    }
    const Rgb hue = isPale(palette) ? palette.onBase : palette.base;
    colours.glyph = kWhite;
    for (int step = 0; step <= 20; ++step) {
        const Rgb lighter = mix(hue, kWhite, 0.2f + step * 0.04f);
        if (leastContrast(lighter, colours.tileTopLeft, colours.tileBottomRight) >= kDeepGlyphContrast) {
            colours.glyph = lighter;
            break;
        }
    }
    colours.disc = colours.glyph;
    colours.badgeGlyph = readableInk(colours.tileBottomRight, colours.disc, colours.disc, hue);
    return colours;
}

CompositionColours chooseColours(const Composition& composition, std::uint32_t background) {
    const Palette& palette = kPalettes[composition.palette];
    const bool tiled = composition.shape != TileShape::None;
    if (tiled && composition.tone == Tone::Deep) return deepColours(composition);
    const bool darkTone = tiled && composition.tone == Tone::Dark;
    CompositionColours colours{};
    if (!tiled) {
        colours.tileTopLeft = colours.tileBottomRight = backgroundColour(background);
    } else {
        // A pale palette's tiles (with a dark glyph) keep clear of the background's light grey.
        const bool pale = isPale(palette);
        Rgb plain = palette.base;
        if (!darkTone) plain = pale ? Rgb{224, 230, 235} : mix(palette.base, kWhite, 0.74f);
        colours.tileTopLeft = colours.tileBottomRight = plain;
        if (composition.fill == TileFill::Gradient) {
            // A dark tile darkens from its palette colour, so a white glyph reads on all of it, and
            // a light one lightens towards white; a pale dark one lightens to white instead and a
            // pale light one darkens a little towards its ink, neither passing the background's grey.
            colours.tileTopLeft = darkTone ? (pale ? kWhite : plain) : pale ? plain : mix(plain, kWhite, 0.5f);
            colours.tileBottomRight = darkTone ? (pale ? plain : mix(plain, kBlack, 0.25f))
                                               : mix(plain, pale ? palette.onBase : palette.base, 0.12f);
        }
    }
    const Rgb coloured = isPale(palette) ? palette.onBase : palette.base;
    colours.glyph = readableInk(darkTone ? palette.onBase : coloured, colours.tileTopLeft, colours.tileBottomRight,
                                coloured);
    // The badge's disc is the contrary of the main glyph's tile.
    colours.disc = darkTone ? kWhite : coloured;
    const Rgb badgeInk = darkTone ? coloured : kWhite;
    colours.badgeGlyph = readableInk(badgeInk, colours.disc, colours.disc, coloured);
    return colours;
}

}  // namespace

CompositionColours coloursOf(const Composition& composition, std::uint32_t background) {
    // The colours depend on few choices and are asked for once per candidate: chosen once per thread.
    const bool tiled = composition.shape != TileShape::None;
    const std::uint64_t key = std::uint64_t{background} << 16 | std::uint64_t{composition.palette} << 8 |
                              (tiled ? 4u : 0u) | (composition.fill == TileFill::Gradient ? 2u : 0u) |
                              static_cast<unsigned>(composition.tone) << 4;
    thread_local std::unordered_map<std::uint64_t, CompositionColours> chosen;
    if (const auto found = chosen.find(key); found != chosen.end()) return found->second;
    return chosen.emplace(key, chooseColours(composition, background)).first->second;
}

Rgb secondSymbolInk(const Composition& drawn, const CompositionColours& colours, bool mainFilledGlyph, double diagonal) {
    if (drawn.arrangement == Arrangement::Badge) return colours.badgeGlyph;
    if (drawn.arrangement == Arrangement::Inside && mainFilledGlyph)
        return mix(colours.tileTopLeft, colours.tileBottomRight, static_cast<float>(diagonal));
    return colours.glyph;
}

}  // namespace nano
