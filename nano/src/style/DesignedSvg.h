#pragma once

#include "compose/Composition.h"
#include "compose/CompositionLayout.h"
#include "model/PartsModel.h"

#include <algorithm>
#include <string>

namespace nano {

// Which parts of a designed icon a document shows.
struct DesignedParts {
    bool background = true;   // the model's background under everything
    bool tile = true;         // the tile, or what stands for it (the block, the paper layers, the glass's backing)
    bool silhouette = false;  // the symbols alone, as white shapes
};

// The SVG document of a composition drawn in its designer style (not None),
// as laid out (layoutOf, or foregroundLayout for a layer) at side pixels. It
// is made of plain filled shapes, gradients and opacity alone (glows and
// shadows are traced from the symbols' coverage, as stacked levels), so that
// every SVG renderer draws it alike and the picture is this document drawn.
// Throws std::runtime_error when a part does not draw.
std::string designedSvg(const Composition& drawn, const PartsModel& model, int side, const CompositionLayout& layout,
                        const DesignedParts& parts = {});

// The cells across a picture of side pixels that pixel art is drawn on: 32,
// cells of two pixels from 32 to 63 pixels so that they show, and of one
// below, where coarser cells would lose the symbol.
inline constexpr int pixelArtCells(int side) { return side >= 64 ? 32 : side >= 32 ? side / 2 : std::max(side, 1); }

}  // namespace nano
