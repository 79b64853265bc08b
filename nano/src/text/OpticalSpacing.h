#pragma once

#include <array>
#include <string_view>

namespace nano {

// Where a glyph's ink lies on each of kInkBands horizontal bands from an em
// above the baseline to a third of an em below it: the leftmost and rightmost
// ink, in font units from the glyph's origin (left > right on a band without ink).
inline constexpr int kInkBands = 48;
struct InkProfile {
    std::array<double, kInkBands> left, right;
};

// The profile of a face glyph's path data (absolute M, L, Q, C and Z, y down).
InkProfile inkProfile(std::string_view pathData, double unitsPerEm);

// The kern between two glyphs set side by side, from their ink rather than a
// kerning table: where the narrowest gap between their inks, with the left
// glyph's advance, is wider than the face's gap between two straight stems
// (reference), the right glyph moves left by half the difference, at most
// kMostKern of an em ("AV", "To", "LT" close up; "HH" and "JS" stay). Never
// positive.
inline constexpr double kMostKern = 0.12;
double opticalKern(const InkProfile& left, double leftAdvance, const InkProfile& right, double reference,
                   double unitsPerEm);

// The narrowest gap between two profiles' inks, set leftAdvance apart;
// nothing in common gives a large gap.
double narrowestGap(const InkProfile& left, double leftAdvance, const InkProfile& right);

}  // namespace nano
