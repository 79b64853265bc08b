#pragma once

#include "compose/CompositionLayout.h"
#include "model/PartsModel.h"

namespace nano {

// The line weight, in grid units, the main symbol is drawn with in the layout
// at side pixels: the layout's raised weight, unless raising it closes up the
// glyph's openings (a keyboard's keys run together), then the glyph's own (0).
double mainLineWeight(const SymbolView& main, const CompositionLayout& layout, int side);

}  // namespace nano
