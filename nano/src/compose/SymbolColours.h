#pragma once

#include "model/PartsModel.h"
#include "draw/SvgRenderer.h"

#include <cstdint>
#include <optional>

namespace nano {

// The palette whose colour covers most of a colour symbol's opaque pixels,
// when it covers at least a third of them ("red" for a red car); nothing for
// glyphs and letters, which take the tile's colours. The model builder finds
// it in the symbol drawn; the model keeps it.
std::optional<std::uint8_t> dominantPalette(const SymbolView& symbol);
std::optional<std::uint8_t> dominantPalette(const RenderedSvg& drawn);

}  // namespace nano
