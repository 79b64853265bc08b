/*
 * Decides whether an emoji on a tile needs a black or white outline to stand off that tile. It
 * judges contrast against both ends of the tile's gradient, then chooses the outline colour and a
 * width from the picture's side.
 */
#include "compose/SymbolOutline.h"

#include "compose/CompositionLayout.h"

#include <algorithm>

namespace nano {

std::optional<SymbolOutline> symbolOutline(const Composition& drawn, const SymbolView& main,
                                           const CompositionColours& colours, int side) {
    if (main.kind != SymbolKind::Colour || drawn.shape == TileShape::None) return std::nullopt;
    const double ink = main.inkLuminance;
    const double leastContrast = std::min(contrastRatio(ink, relativeLuminance(colours.tileTopLeft)),
                                          contrastRatio(ink, relativeLuminance(colours.tileBottomRight)));
    if (leastContrast >= kLeastGlyphContrast) return std::nullopt;
    constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};
    // The one further from the ink, unless the other sets it off from the tile better.
    const auto onTile = [&](Rgb colour) {
        return std::min(contrastRatio(colour, colours.tileTopLeft), contrastRatio(colour, colours.tileBottomRight));
    };
    // Luminance 0 is black and 1 is white; whichever contrasts more with the ink is tried first.
    Rgb colour = contrastRatio(ink, 0.0) >= contrastRatio(ink, 1.0) ? kBlack : kWhite;
    const Rgb other = colour.r == 0 ? kWhite : kBlack;
    if (onTile(colour) < kLeastGlyphContrast && onTile(other) > onTile(colour)) colour = other;
    // At or below kMostSmallSide the width is side/24, with a floor of one pixel; above it the
    // width is side/48. A side of 36 gives 1.5 pixels at the first rate and 0.75 at the second.
    return SymbolOutline{colour, side <= kMostSmallSide ? std::max(1.0, side / 24.0) : side / 48.0};
}

}  // namespace nano
