#pragma once

#include "compose/Composition.h"
#include "model/PartsModel.h"

#include <string>

namespace nano {

// The SVG document of the picture Composer::composePicture draws at side x
// side: the background, the tile with its gradient, the shadows, the symbols
// and the badge as vector elements. The background is the element with id
// "background", for callers that want the icon without it.
std::string compositionSvg(const Composition& composition, const PartsModel& model, int side);

}  // namespace nano
