#pragma once

#include "compose/CompositionLayout.h"

namespace nano {

// The layers of a composition an engine hands out beside its picture (see
// sd_layer_t in nano_engine.h).
enum class PictureLayer { Icon, Background, Foreground, Monochrome };

// The circle of an adaptive icon's safe zone on a side x side picture: centred,
// 66/108 of the side across. Whatever mask a platform lays over the picture
// shows all of it.
PixelCircle safeCircle(int side);

// The layout of the symbol and badge alone: the composition's layout moved and
// scaled so that the ink (the main symbol's ink square, its box's central 20 of
// 24 units, and the badge's ring) is centred and lies inside safeCircle.
CompositionLayout foregroundLayout(const CompositionLayout& layout, int side);

}  // namespace nano
