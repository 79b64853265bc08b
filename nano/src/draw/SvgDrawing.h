#pragma once

#include "compose/Composition.h"
#include "compose/CompositionLayout.h"
#include "model/PartsModel.h"

#include <string>

namespace nano {

// Pieces of SVG that the pictures and the SVG documents are both made of.

// The root element's start of a side x side picture, user units in pixels.
std::string svgStart(int side);
inline constexpr const char* kSvgEnd = "</svg>";

// "#rrggbb"
std::string colourText(Rgb colour);

// The symbol's drawing filling box (on its 24-unit grid when onGrid and the
// symbol has one); a mask symbol is painted in colour. A lineWeight above 0
// draws an outline glyph's lines that many of its units wide: stroked lines
// take it as their width, filled ones are stroked around to reach it.
std::string symbolElement(const SymbolView& symbol, const PixelBox& box, bool onGrid, Rgb colour,
                          double lineWeight = 0);

// The soft shadow's blur and drop, in pixels, at a side: the picture blurs the
// symbol's alpha twice with a box of 2 radius + 1 pixels; a Gaussian of
// softShadowDeviation matches that.
int softShadowRadius(int side);
int softShadowDrop(int side);
double softShadowDeviation(int side);
inline constexpr float kSoftShadowOpacity = 0.30f;
inline constexpr float kLongShadowOpacity = 0.20f;

}  // namespace nano
