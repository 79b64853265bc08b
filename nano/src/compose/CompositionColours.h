#pragma once

#include "compose/Composition.h"

#include <cstdint>

namespace nano {

// The colours a composition is drawn in, chosen so that every glyph reads
// against what it is drawn on.
struct CompositionColours {
    Rgb tileTopLeft;      // the tile is a gradient between these two corners
    Rgb tileBottomRight;  // (equal for a flat tile; the background without a tile)
    Rgb glyph;            // a mask or letters main symbol
    Rgb disc;             // the badge's disc
    Rgb badgeGlyph;       // a mask badge symbol on the disc
};

// The least contrast a glyph keeps against the colours under it (WCAG 2.x
// non-text contrast).
inline constexpr double kLeastGlyphContrast = 3.0;

CompositionColours coloursOf(const Composition& composition, std::uint32_t background);

// The ink of a mask second symbol: the badge glyph's on a disc; inside a
// filled glyph the tile's colour where it lies (diagonal: its centre's x + y
// over twice the picture's side), so that it is knocked out of the main
// symbol; otherwise the main glyph's.
Rgb secondSymbolInk(const Composition& drawn, const CompositionColours& colours, bool mainFilledGlyph, double diagonal);

Rgb backgroundColour(std::uint32_t background);
Rgb mix(Rgb a, Rgb b, float t);
// WCAG 2.x relative luminance (0..1) and contrast ratio (1..21) of sRGB colours.
double relativeLuminance(Rgb colour);
double contrastRatio(double luminanceA, double luminanceB);
double contrastRatio(Rgb a, Rgb b);

}  // namespace nano
