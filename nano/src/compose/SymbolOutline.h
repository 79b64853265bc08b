#pragma once

#include "compose/Composition.h"
#include "compose/CompositionColours.h"
#include "model/PartsModel.h"

#include <optional>

namespace nano {

// A ring around the main symbol's ink that sets it off from its tile.
struct SymbolOutline {
    Rgb colour;
    double width;  // in pixels
};

// An emoji on a tile whose ink keeps less than kLeastGlyphContrast against the
// tile is outlined in black or white, whichever stands further from its ink
// (the other where that one does not read on the tile and the other reads
// better), wider at small sides (see kMostSmallSide); nothing otherwise.
std::optional<SymbolOutline> symbolOutline(const Composition& drawn, const SymbolView& main,
                                           const CompositionColours& colours, int side);

}  // namespace nano
