#include "compose/CompositionLayout.h"

#include "draw/SvgText.h"
#include "prompt/Words.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace nano {

namespace {

constexpr double kUnits = 64.0;
constexpr double kTileAt = 4, kTileSize = 56;
constexpr double kOnTileAt = 12, kOnTileSize = 40;
constexpr double kAloneAt = 8, kAloneSize = 48;
constexpr double kSmallAt = 8, kSmallSize = 48;
constexpr double kTinyAt = 2, kTinySize = 60;
// The largest grid box, as a share of a circle tile's diameter, whose ink
// square (20 of its 24 units) stays inside the circle.
constexpr double kGridBoxInCircle = 0.85;
// Below this share of its room a glyph's grid box takes quarter pixels per unit.
constexpr double kLeastGridShareOfRoom = 0.75;
constexpr double kBesideBadgeAt = 8, kBesideBadgeSize = 36, kBesideBadgeOnCircleSize = 34;
constexpr double kDiscRadius = 10, kRingWidth = 2, kBadgeSymbolSize = 14;
constexpr double kGridUnits = 24;
// The plug's radius, in sides of the room's box.
constexpr double kPlugShare = 0.5;
// A rounded square's corner radius, as a share of half its side.
constexpr double kCornerShare = 0.44;

// Where a container holds a second symbol, in shares of its box: the centre and the side.
struct Room {
    double x, y, size;
    std::initializer_list<std::string_view> words;
};

const std::array<Room, 10>& rooms() {
    static const std::array<Room, 10> kRooms = {{
        {0.5, 0.5, 0.46, {}},
        {0.5, 0.45, 0.40, {"message", "messages", "chat", "comment", "comments", "bubble", "speech", "balloon", "forum"}},
        {0.5, 0.46, 0.40, {"shield"}},
        {0.5, 0.57, 0.40, {"file", "document", "page", "clipboard", "note", "notes"}},
        {0.5, 0.57, 0.42, {"folder"}},
        {0.5, 0.41, 0.36, {"monitor", "screen", "desktop", "television", "tv", "display"}},
        {0.5, 0.38, 0.32, {"marker", "pin", "location", "pushpin"}},
        {0.5, 0.5, 0.30, {"gear", "cog", "settings"}},
        {0.5, 0.58, 0.36, {"cloud"}},
        {0.5, 0.45, 0.38, {"heart"}},
    }};
    return kRooms;
}

PixelBox box(double at, double size, int side) { return {at * side / kUnits, at * side / kUnits, size * side / kUnits}; }

// The badge disc's centre: in the corner, with its ring a unit inside the
// tile's sides and two inside its rounded corner, so that the tile's own colour
// always parts the ring from what lies outside the tile.
double discCentre(TileShape shape) {
    constexpr double tileCentre = kTileAt + kTileSize / 2, half = kTileSize / 2, ring = kDiscRadius + kRingWidth;
    const double besideSides = kTileAt + kTileSize - ring - 1;
    if (shape == TileShape::Circle) return tileCentre + (half - ring - 1) / std::numbers::sqrt2;
    if (shape == TileShape::Squircle) {
        // Where |u|^4.5 + |v|^4.5 = 1 meets the diagonal, from the tile's centre.
        const double cornerReach = std::numbers::sqrt2 * half * std::pow(2.0, -1 / 4.5);
        return std::min(besideSides, tileCentre + (cornerReach - ring - 2) / std::numbers::sqrt2);
    }
    if (shape == TileShape::RoundedSquare) {
        const double cornerCentre = kTileAt + kTileSize - kCornerShare * half;
        return std::min(besideSides, cornerCentre - (ring - kCornerShare * half + 2) / std::numbers::sqrt2);
    }
    return besideSides;
}

PixelBox unitBox(double left, double top, double size, int side) {
    return {left * side / kUnits, top * side / kUnits, size * side / kUnits};
}

// The boxes of the main and the second symbol arranged side by side or overlapping, in 64ths.
struct ArrangedBoxes {
    double mainLeft, mainTop, mainSize, secondLeft, secondTop, secondSize;
};

ArrangedBoxes arrangedBoxes(Arrangement arrangement, TileShape shape) {
    const bool circle = shape == TileShape::Circle;
    switch (arrangement) {
    case Arrangement::Over:
        return circle ? ArrangedBoxes{10, 8, 36, 28, 28, 24} : ArrangedBoxes{8, 7, 38, 29, 29, 28};
    case Arrangement::On:
        return circle ? ArrangedBoxes{14, 22, 36, 20, 8, 24} : ArrangedBoxes{12, 20, 40, 18, 4, 28};
    default:
        return circle ? ArrangedBoxes{7, 19, 26, 31, 19, 26} : ArrangedBoxes{5, 17, 30, 29, 17, 30};
    }
}

bool takesRoomAroundTheSymbol(DesignStyle design) {
    return design == DesignStyle::Sticker || design == DesignStyle::PaperCut || design == DesignStyle::Isometric ||
           design == DesignStyle::Glossy || design == DesignStyle::HandDrawn;
}

}  // namespace

std::uint8_t containerRoom(std::string_view symbolName) {
    const auto words = splitWords(symbolName);
    for (std::size_t k = 1; k < rooms().size(); ++k)
        for (const auto word : rooms()[k].words)
            if (std::find(words.begin(), words.end(), word) != words.end()) return static_cast<std::uint8_t>(k);
    return 0;
}

bool isContainer(std::string_view symbolName) { return containerRoom(symbolName) != 0; }

Composition drawnComposition(const Composition& composition, int side, SymbolKind mainKind, SymbolKind badgeKind) {
    Composition drawn = composition;
    if (mainKind == SymbolKind::Colour && drawn.treatment == Treatment::LongShadow) drawn.treatment = Treatment::SoftShadow;
    if (side <= kMostSmallSide && drawn.hasBadge() && badgeKind == SymbolKind::Letters &&
        mainKind != SymbolKind::Letters) {
        // The text is what was asked for in so many words: it stays when the symbol gives way.
        drawn.symbol = drawn.badge;
        drawn.badge = kNoBadge;
        drawn.arrangement = Arrangement::Badge;
    }
    if (side <= kMostSmallSide) {
        // A symbol inside another reads down to 32 pixels; otherwise the main subject alone,
        // which is the one on top where one thing sits on or over another.
        if (drawn.arrangement == Arrangement::On || drawn.arrangement == Arrangement::Over) drawn.symbol = drawn.badge;
        if (drawn.arrangement != Arrangement::Inside || side <= kMostTinySide) {
            drawn.badge = kNoBadge;
            drawn.arrangement = Arrangement::Badge;
        }
        drawn.treatment = Treatment::Plain;
    }
    // A tiny picture has no pixels to spare for what a style draws around the symbol (a sticker's
    // cut, paper layers, a block, an extrusion, a wobble): it is drawn plain in the same palette.
    if (side <= kMostTinySide && takesRoomAroundTheSymbol(drawn.design)) drawn.design = DesignStyle::None;
    // A circle leaves a tiny picture's corners empty: the tile takes them, so the symbol gets the room.
    // A designer style draws around the symbol and keeps its own tile and room.
    if (side <= kMostTinySide && drawn.shape == TileShape::Circle && drawn.design == DesignStyle::None)
        drawn.shape = TileShape::Squircle;
    return drawn;
}

Composition drawnComposition(const Composition& composition, int side, const PartsModel& model) {
    return drawnComposition(composition, side, model.symbol(composition.symbol).kind,
                            composition.hasBadge() ? model.symbol(composition.badge).kind : SymbolKind::Colour);
}

CompositionLayout layoutOf(const Composition& drawn, int side, bool onGrid) {
    CompositionLayout layout;
    layout.tile = box(kTileAt, kTileSize, side);
    if (side <= kMostSmallSide && !drawn.hasBadge()) {
        const bool tiny = side <= kMostTinySide;
        if (tiny) layout.tile = box(0, kUnits, side);
        layout.main = tiny ? box(kTinyAt, kTinySize, side) : box(kSmallAt, kSmallSize, side);
        // On whole pixels, so that straight edges of the symbol's frame land on them.
        layout.main = {std::round(layout.main.left), std::round(layout.main.top), std::round(layout.main.size)};
        if (onGrid) {
            // Whole pixels per two grid units, so 2-unit strokes on whole units fill whole pixels.
            // On a tiny tile the glyph's grid takes the tile's width (its ink keeps 2 of 24 units
            // clear), and its lines are drawn whole pixels wide (see mainLineWeight). A designer
            // style, which draws around the glyph, takes the largest such grid in its room
            // (inside a circle tile's circle), or one at whole pixels per four units where that
            // leaves the glyph far smaller than its room.
            double size = double(side);
            if (!tiny || drawn.design != DesignStyle::None) {
                const double room = !tiny                            ? layout.main.size
                                    : drawn.shape == TileShape::Circle ? side * kGridBoxInCircle
                                                                       : double(side);
                size = std::max(1.0, std::floor(room / (kGridUnits / 2))) * (kGridUnits / 2);
                if (size < kLeastGridShareOfRoom * room) size = std::floor(room / (kGridUnits / 4)) * (kGridUnits / 4);
            }
            const double at = std::floor((side - size) / 2);
            layout.main = {at, at, size};
            layout.mainOnGrid = true;
            const double pixelsPerUnit = size / kGridUnits;
            if (2 * pixelsPerUnit < kLeastLinePixels) layout.mainRaisedLineWeight = kLeastLinePixels / pixelsPerUnit;
        }
        return layout;
    }
    if (drawn.hasBadge() && drawn.arrangement == Arrangement::Inside) {
        layout.main = drawn.shape == TileShape::None ? box(kAloneAt, kAloneSize, side) : box(kOnTileAt, kOnTileSize, side);
        const Room& room = rooms()[std::min<std::size_t>(drawn.room, rooms().size() - 1)];
        // Rooms are measured on the ink, which fills 20 of a symbol box's 24 units.
        const double inkSize = layout.main.size * 20 / 24, inkAt = layout.main.size * 2 / 24;
        const double size = room.size * inkSize * 24 / 20;
        layout.badge = PixelBox{layout.main.left + inkAt + room.x * inkSize - size / 2,
                                layout.main.top + inkAt + room.y * inkSize - size / 2, size};
        // The room's plug: a filled glyph's own openings there (a bubble's lines) are closed
        // before the second symbol is knocked out of it.
        layout.disc = PixelCircle{layout.badge->left + size / 2, layout.badge->top + size / 2, size * kPlugShare};
    } else if (drawn.hasBadge() && drawn.arrangement != Arrangement::Badge) {
        const ArrangedBoxes boxes = arrangedBoxes(drawn.arrangement, drawn.shape);
        layout.main = unitBox(boxes.mainLeft, boxes.mainTop, boxes.mainSize, side);
        layout.badge = unitBox(boxes.secondLeft, boxes.secondTop, boxes.secondSize, side);
        layout.gap = std::max(1.0, side * 2.0 / kUnits);
    } else if (drawn.hasBadge()) {
        layout.main = box(kBesideBadgeAt, drawn.shape == TileShape::Circle ? kBesideBadgeOnCircleSize : kBesideBadgeSize,
                          side);
        const double centre = discCentre(drawn.shape) * side / kUnits;
        const double scale = side / kUnits;
        layout.disc = PixelCircle{centre, centre, kDiscRadius * scale};
        layout.ring = PixelCircle{centre, centre, (kDiscRadius + kRingWidth) * scale};
        const double half = kBadgeSymbolSize / 2 * scale;
        layout.badge = PixelBox{centre - half, centre - half, 2 * half};
    } else if (drawn.shape == TileShape::None) {
        layout.main = box(kAloneAt, kAloneSize, side);
    } else {
        layout.main = box(kOnTileAt, kOnTileSize, side);
    }
    return layout;
}

std::string tilePath(TileShape shape, const PixelBox& box) {
    const double half = box.size / 2;
    const double cx = box.left + half, cy = box.top + half;
    std::string path;
    if (shape == TileShape::Circle) {
        return svgFormat("M{} {}A{} {} 0 1 1 {} {}A{} {} 0 1 1 {} {}Z",
                         {cx - half, cy, half, half, cx + half, cy, half, half, cx - half, cy});
    }
    if (shape == TileShape::Squircle) {
        // |u|^4.5 + |v|^4.5 = 1 as a fine polygon.
        constexpr int kPoints = 160;
        for (int i = 0; i < kPoints; ++i) {
            const double t = 2 * std::numbers::pi * i / kPoints;
            const double c = std::cos(t), s = std::sin(t);
            const double u = std::copysign(std::pow(std::abs(c), 2.0 / 4.5), c);
            const double v = std::copysign(std::pow(std::abs(s), 2.0 / 4.5), s);
            path += svgFormat(i == 0 ? "M{} {}" : "L{} {}", {cx + u * half, cy + v * half});
        }
        return path + "Z";
    }
    const double r = kCornerShare * half;
    const double left = box.left, top = box.top, right = box.left + box.size, bottom = box.top + box.size;
    return svgFormat("M{} {}H{}A{} {} 0 0 1 {} {}V{}A{} {} 0 0 1 {} {}H{}A{} {} 0 0 1 {} {}V{}A{} {} 0 0 1 {} {}Z",
                     {left + r, top, right - r, r, r, right, top + r, bottom - r, r, r, right - r, bottom, left + r, r,
                      r, left, bottom - r, top + r, r, r, left + r, top});
}

}  // namespace nano
