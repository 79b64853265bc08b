#pragma once

#include "compose/Composition.h"
#include "model/ModelFormat.h"
#include "model/PartsModel.h"

#include <optional>
#include <string>
#include <string_view>

namespace nano {

// A square on the picture, in pixels.
struct PixelBox {
    double left, top, size;
};

struct PixelCircle {
    double x, y, radius;
};

// Where a composition's parts sit on a picture side pixels square. Sizes are
// in 64ths of the side: the tile 56, a symbol on it 40 (the symbols' frames
// fit their ink to one keyline, see ModelFormat.h), a badge disc 20 (about a
// third of the tile) in the tile's bottom right corner, set off from the main
// symbol by a ring of the tile's colour that covers at most a tenth of the
// main symbol's keyline box.
struct CompositionLayout {
    PixelBox tile;
    PixelBox main;
    bool mainOnGrid = false;  // a glyph drawn on its own 24-unit grid, strokes on whole pixels
    double mainRaisedLineWeight = 0;  // an outline glyph's lines, in grid units, raised at a small side; 0: its own
    std::optional<PixelCircle> ring;  // with a badge on a disc
    // The badge's disc; Inside, the plug drawn in the glyph's ink under a second
    // symbol knocked out of a filled glyph (and left out otherwise).
    std::optional<PixelCircle> disc;
    std::optional<PixelBox> badge;    // the second symbol, however arranged
    double gap = 0;                   // Over, On, Pair: the ring of tile cut out around the second symbol, in pixels
};

// The room inside a container symbol whose name holds one of the words of a
// kind of container ("message", "shield", "folder", "map marker"...), as the
// Composition's room; the middle of its box otherwise.
std::uint8_t containerRoom(std::string_view symbolName);
// Whether a symbol's name names a container with a room of its own.
bool isContainer(std::string_view symbolName);

// At this side and below an icon is drawn as a designer draws small icons:
// no shadow, no badge, the symbol enlarged within the tile.
inline constexpr int kMostSmallSide = 32;
// At this side and below the tile fills the picture and an emoji or a letter
// fills most of it; a glyph on its grid may fill a square tile's width. At
// small sides an outline glyph's lines are raised to kLeastLinePixels wide
// where the grid would draw them thinner (see mainLineWeight for when they
// keep their own weight).
inline constexpr int kMostTinySide = 24;
inline constexpr double kLeastLinePixels = 1.5;

// The composition as it is drawn at side pixels: small sides drop the badge and
// the shadow (text asked for beside a symbol stays, in the symbol's place),
// and a long shadow behind an emoji (mainKind Colour) is drawn as a soft one,
// which suits its rounded colourful shape. badgeKind is the badge's kind, if
// it has one.
Composition drawnComposition(const Composition& composition, int side, SymbolKind mainKind,
                             SymbolKind badgeKind = SymbolKind::Colour);
// The same, with the kinds of the composition's symbols read from model.
Composition drawnComposition(const Composition& composition, int side, const PartsModel& model);
// The layout of a composition as drawn (see drawnComposition); onGrid tells
// whether the main symbol is drawn on a 24-unit grid.
CompositionLayout layoutOf(const Composition& drawn, int side, bool onGrid);

// SVG path data of a tile shape filling the box (a rounded square for TileShape::None).
std::string tilePath(TileShape shape, const PixelBox& box);

}  // namespace nano
