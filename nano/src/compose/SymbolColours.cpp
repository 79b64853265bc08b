/*
 * Finds a colour symbol's dominant palette. For a symbol view the model keeps it; for a drawn
 * symbol it is counted over the opaque pixels, each matched to the nearest palette base colour.
 */
#include "compose/SymbolColours.h"

#include "compose/Composition.h"

#include <algorithm>
#include <array>

namespace nano {

namespace {

constexpr int kOpaque = 160;
constexpr double kDominantShare = 1.0 / 3.0;

// Uses squared RGB distance to each palette's base; a tie keeps the lower index.
std::uint8_t nearestPalette(float r, float g, float b) {
    std::uint8_t nearest = 0;
    float best = 1e30f;
    for (std::size_t p = 0; p < kPalettes.size(); ++p) {
        const Rgb& base = kPalettes[p].base;
        const float distance = (r - base.r) * (r - base.r) + (g - base.g) * (g - base.g) + (b - base.b) * (b - base.b);
        if (distance < best) {
            best = distance;
            nearest = static_cast<std::uint8_t>(p);
        }
    }
    return nearest;
}

}  // namespace

std::optional<std::uint8_t> dominantPalette(const SymbolView& symbol) {
    if (symbol.kind != SymbolKind::Colour || symbol.dominantPalette == kNoDominantPalette) return std::nullopt;
    return symbol.dominantPalette;
}

std::optional<std::uint8_t> dominantPalette(const RenderedSvg& drawn) {
    std::array<std::size_t, kPalettes.size()> counts{};
    std::size_t opaque = 0;
    for (std::size_t i = 0; i < drawn.alpha.size(); ++i) {
        const float alpha = drawn.alpha[i];
        // Pixels with alpha × 255 below kOpaque are left out. This also keeps alpha well above
        // zero for the division that undoes the premultiplied colour.
        if (alpha * 255.0f < kOpaque) continue;
        const float* colour = &drawn.colour[i * 3];
        ++counts[nearestPalette(colour[0] / alpha, colour[1] / alpha, colour[2] / alpha)];
        ++opaque;
    }
    if (opaque == 0) return std::nullopt;
    const auto most = std::max_element(counts.begin(), counts.end());
    // With 300 opaque pixels, a top count of 90 is under 100 and yields nothing. When top counts
    // are equal, the lower palette wins.
    if (static_cast<double>(*most) < kDominantShare * static_cast<double>(opaque)) return std::nullopt;
    return static_cast<std::uint8_t>(most - counts.begin());
}

}  // namespace nano
