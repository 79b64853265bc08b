#pragma once

#include "model/PartsModel.h"
#include "text/TypeFaces.h"

#include <optional>
#include <string_view>

namespace nano {

// The share of a symbol's frame that its ink's larger side spans (the keyline
// every symbol of the model is fitted to).
inline constexpr double kTextKeylineShare = 20.0 / 24.0;
// A word space, in ems.
inline constexpr double kWordSpace = 0.26;

// The bounds of a path's ink: the extremes of its lines and curves.
struct InkBounds {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool empty = true;

    void add(double x, double y);
};

// Path data (absolute M, L, Q, C and Z, as the model's face glyphs hold it)
// moved right by dx; its ink bounds are added to ink. Nothing when the data
// is not of that form.
std::optional<std::string> movedPath(std::string_view data, double dx, InkBounds& ink);

// Sets UTF-8 text in face as a letters symbol named by the text: the glyphs'
// outlines side by side at their advances, one path painted in currentColor,
// and the frame that centres the ink and fits its larger side to the keyline,
// as every symbol is fitted. Nothing when the face lacks a character or the
// text has no ink.
std::optional<PartsModel::MadeSymbol> setText(std::string_view text, const TypeFace& face, const PartsModel& model);

}  // namespace nano
