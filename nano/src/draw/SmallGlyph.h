#pragma once

#include "compose/CompositionLayout.h"
#include "model/PartsModel.h"

namespace nano {

// How a glyph on its grid (a small side's main symbol) meets the pixels.
struct SmallGlyph {
    PixelBox box;           // the layout's box, shifted by half a pixel where that puts more edges on whole pixels
    double lineWeight = 0;  // see mainLineWeight
};

// The line weight, in grid units, the main symbol is drawn with in the layout
// at side pixels: the layout's raised weight, unless raising it closes up the
// glyph's openings (a keyboard's keys run together), then the glyph's own (0).
double mainLineWeight(const SymbolView& main, const CompositionLayout& layout, int side);

// The main symbol's box and line weight in the layout at side pixels; a symbol
// off the grid keeps the layout's box and its own lines.
SmallGlyph smallGlyph(const SymbolView& main, const CompositionLayout& layout, int side);

}  // namespace nano
