#pragma once

#include "compose/Composition.h"

#include <cstdint>
#include <utility>

namespace nano {

// The colours a designer style draws a composition in. Every style keeps its
// main symbol's ink at kLeastGlyphContrast at least against both colours the
// symbol lies on (under); an emoji is set off by an outline where its ink
// keeps less (see designOutline).
struct DesignColours {
    Rgb tileTopLeft;      // the tile, a gradient between these corners
    Rgb tileBottomRight;
    Rgb under[2];         // what the symbol lies on: the tile's ends, a plate, a layer, a sticker's cut
    Rgb glyph;            // a mask symbol's ink
    Rgb shade;            // depth: an extrusion, the block's sides, the duotone's second tone, paper layers
    Rgb light;            // light: a glow, a highlight, a glass plate, a sticker's cut
};

DesignColours designColours(const Composition& composition, std::uint32_t background);

// The ends of the tile's gradient as the composition is drawn, in its design or without one.
std::pair<Rgb, Rgb> tileEnds(const Composition& composition, std::uint32_t background);

// The colours of the layers of paper cut: from the tile (0) to the innermost (kPaperLayers - 1).
inline constexpr int kPaperLayers = 4;
// How much white the glass plate lays over what lies under it.
inline constexpr float kGlassOpacity = 0.18f;
Rgb paperLayerColour(const Composition& composition, int layer);

// The colour of the outline an emoji of the ink luminance gets on the colours
// it lies on, when its ink keeps less than kLeastGlyphContrast against one of
// them; none (false) otherwise.
bool designOutline(double inkLuminance, const Rgb (&under)[2], Rgb& colour);

}  // namespace nano
