#pragma once

#include "ColourWords.h"

#include <cstddef>
#include <cstdint>

namespace nano {

// Moves an icon's dominant hue to colour: the hue that most saturated pixels
// share is found, and the pixels near it are turned to the target hue (keeping
// their shading and the hue spread around it), or, for black, white and grey,
// desaturated and darkened or lightened. An icon without a dominant hue is
// tinted instead. Pixels of the background colour (0x00RRGGBB) stay as they are.
void recolourDominantHue(std::uint8_t* rgb, std::size_t pixels, ColourName colour,
                         std::uint32_t background);

}  // namespace nano
