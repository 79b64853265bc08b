#pragma once

#include "PartsModel.h"

#include <cstdint>
#include <optional>

namespace nano {

// The palette whose colour covers most of a colour symbol's opaque pixels,
// when it covers at least a third of them ("red" for a red car); nothing for
// glyphs and letters, which take the tile's colours.
std::optional<std::uint8_t> dominantPalette(const SymbolView& symbol, std::uint32_t partSide);

}  // namespace nano
