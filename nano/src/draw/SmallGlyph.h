#pragma once

#include "compose/CompositionLayout.h"
#include "model/PartsModel.h"

namespace nano {

// How a small side's main symbol meets the pixels.
struct SmallGlyph {
    // The layout's box, moved where that puts clearly more edges on whole pixels:
    // a glyph on its grid by half pixels; at tiny sides any symbol by quarter
    // pixels (a glyph also by thirds), and one off the grid enlarged by a pixel.
    PixelBox box;
    double lineWeight = 0;  // see mainLineWeight
};

// The line weight, in grid units, an outline glyph on its grid is drawn with
// in the layout at side pixels; 0 for its own. At tiny sides its lines are
// whole pixels: the grid's own where they are, else the next whole width. At
// other small sides the layout's raised weight. Either is kept only while it
// leaves most of the glyph's openings open (a keyboard's keys run together).
double mainLineWeight(const SymbolView& main, const CompositionLayout& layout, int side);

// The main symbol's box and line weight in the layout at side pixels; a symbol
// off the grid above the tiny sides keeps the layout's box and its own lines.
SmallGlyph smallGlyph(const SymbolView& main, const CompositionLayout& layout, int side);

}  // namespace nano
