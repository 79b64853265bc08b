#include "compose/SymbolOutline.h"

#include "compose/CompositionLayout.h"

#include <algorithm>

namespace nano {

std::optional<SymbolOutline> symbolOutline(const Composition& drawn, const SymbolView& main,
                                           const CompositionColours& colours, int side) {
    if (side > kMostSmallSide || main.kind != SymbolKind::Colour || drawn.shape == TileShape::None) return std::nullopt;
    const double ink = main.inkLuminance;
    const double leastContrast = std::min(contrastRatio(ink, relativeLuminance(colours.tileTopLeft)),
                                          contrastRatio(ink, relativeLuminance(colours.tileBottomRight)));
    if (leastContrast >= kLeastGlyphContrast) return std::nullopt;
    constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};
    const Rgb colour = contrastRatio(ink, 0.0) >= contrastRatio(ink, 1.0) ? kBlack : kWhite;
    return SymbolOutline{colour, std::max(1.0, side / 24.0)};
}

}  // namespace nano
