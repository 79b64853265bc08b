#pragma once

#include "compose/Composition.h"
#include "model/PartsModel.h"

namespace nano {

// Whether a composition follows the design rules that colours and layout do
// not already make sure of:
// - a glyph keeps kLeastGlyphContrast against its tile, a badge glyph against its disc;
// - a dark emoji does not sit on a dark tile;
// - one style per icon: an emoji takes an emoji badge, a glyph a glyph of the
//   same set and weight; text takes any badge and is a badge to any symbol,
//   but not to text; the badge names another thing
//   (its name shares no word with the main symbol's).
// (An emoji's long shadow is drawn as a soft one: see drawnComposition.)
bool followsDesignRules(const Composition& composition, const PartsModel& model);

// The badge rules alone (one style, another thing), for choosing symbol pairs before styles.
bool badgeSuits(const SymbolView& main, const SymbolView& badge);

}  // namespace nano
