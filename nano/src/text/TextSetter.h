#pragma once

#include "model/PartsModel.h"
#include "text/TypeFaces.h"

#include <optional>
#include <string_view>

namespace nano {

// The share of a symbol's frame that its ink's larger side spans (the keyline
// every symbol of the model is fitted to).
inline constexpr double kTextKeylineShare = 20.0 / 24.0;
// Text is fitted as if at least this share of its face's capital height
// tall: small letters stay small, while the capitals of a lively display face,
// some shorter than its "H", still fill the keyline.
inline constexpr double kCapitalShare = 0.85;
// A word space, in ems.
inline constexpr double kWordSpace = 0.26;

// The bounds of a path's ink: the extremes of its lines and curves.
struct InkBounds {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;

    void add(double x, double y);
};

// Path data (absolute M, L, Q, C and Z, as the model's face glyphs hold it)
// slanted right by slant (x grows by slant per unit of height above the
// baseline) and moved right by dx; its ink bounds are added to ink. Nothing
// when the data is not of that form.
std::optional<std::string> movedPath(std::string_view data, double dx, double slant, InkBounds& ink);

// The path data of a face glyph's drawing.
std::optional<std::string_view> glyphPath(std::string_view drawing);

// How text is set: upright or slanted as an oblique, filled or outlined.
struct TextLook {
    bool slanted = false;
    bool outlined = false;
};

// The slant of a face set as an oblique: about 12 degrees.
inline constexpr double kObliqueSlant = 0.21;
// An outline's stroke, as a share of the symbol's frame.
inline constexpr double kOutlineShare = 1.0 / 16.0;

// Sets UTF-8 text in face as a letters symbol named by the text: the glyphs'
// outlines side by side at their advances, kerned by their ink
// (opticalKern) unless the face is monospaced, one path painted in currentColor
// (filled, or stroked when outlined), and the frame that centres the ink and
// fits it to the keyline, as every symbol is fitted: its larger side, or
// kCapitalShare of the face's capital height where that is larger.
// Nothing when the face lacks a character or the text has no ink.
std::optional<PartsModel::MadeSymbol> setText(std::string_view text, const TypeFace& face, const PartsModel& model,
                                              TextLook look = {});

}  // namespace nano
