#pragma once

#include "compose/Composition.h"
#include "compose/LayerLayout.h"
#include "model/PartsModel.h"

#include <string>

namespace nano {

// The SVG document of the picture Composer::composePicture draws at side x
// side: the background, the tile with its gradient, the shadows, the symbols
// and the badge as vector elements. The background is the element with id
// "background", for callers that want the icon without it.
std::string compositionSvg(const Composition& composition, const PartsModel& model, int side);

// The SVG document of one layer of that picture, as Composer::composeLayer
// draws it. The icon's document is compositionSvg's without the background;
// where the badge's ring has no tile to paint, it cuts through what lies under it.
std::string compositionLayerSvg(const Composition& composition, const PartsModel& model, int side,
                                PictureLayer layer);

}  // namespace nano
