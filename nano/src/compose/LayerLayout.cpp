/*
 * Fits the symbol and badge inside an adaptive icon's safe zone. foregroundLayout first bounds the
 * main symbol's ink square together with the badge's ring, or, if there is no ring, with the badge
 * box grown by the gap. It then centres those bounds on the safe circle and scales about that
 * centre until the farthest ink lands on the circle's edge. Every box and circle of the layout is
 * moved the same way.
 */
#include "compose/LayerLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace nano {

namespace {

// The share of a symbol's box its ink square fills (see SymbolSet.h of the builder).
constexpr double kInkShareOfBox = 20.0 / 24.0;
constexpr double kSafeDiameterShare = 66.0 / 108.0;

struct Bounds {
    double left, top, right, bottom;
};

// The box's central share: a 24-pixel box has an inset of 24 × (4/24) / 2 = 2, which gives a
// 20-pixel square from 2 to 22.
PixelBox inkSquare(const PixelBox& box) {
    const double inset = box.size * (1 - kInkShareOfBox) / 2;
    return {box.left + inset, box.top + inset, box.size * kInkShareOfBox};
}

}  // namespace

// A side of 108 gives centre (54, 54) and radius 33.
PixelCircle safeCircle(int side) { return {side / 2.0, side / 2.0, side * kSafeDiameterShare / 2}; }

CompositionLayout foregroundLayout(const CompositionLayout& layout, int side) {
    const PixelBox ink = inkSquare(layout.main);
    Bounds bounds{ink.left, ink.top, ink.left + ink.size, ink.top + ink.size};
    if (layout.ring) {
        const PixelCircle& ring = *layout.ring;
        bounds = {std::min(bounds.left, ring.x - ring.radius), std::min(bounds.top, ring.y - ring.radius),
                  std::max(bounds.right, ring.x + ring.radius), std::max(bounds.bottom, ring.y + ring.radius)};
    }
    // A second symbol placed beside or over the first, without a ring around it.
    std::optional<PixelBox> second;
    // With a ring, the ring's circle stands for the badge in the bounds; only without one does the
    // badge box count, grown by gap on every side.
    if (layout.badge && !layout.ring) {
        const PixelBox& box = *layout.badge;
        second = PixelBox{box.left - layout.gap, box.top - layout.gap, box.size + 2 * layout.gap};
        bounds = {std::min(bounds.left, second->left), std::min(bounds.top, second->top),
                  std::max(bounds.right, second->left + second->size), std::max(bounds.bottom, second->top + second->size)};
    }
    const double cx = (bounds.left + bounds.right) / 2, cy = (bounds.top + bounds.bottom) / 2;
    // The farthest ink from the centre: a corner of an ink square, or the ring's far edge.
    double reach = 0;
    // Reach is measured from the real corners, not the corners of the bounds, so a pair of offset
    // boxes is not shrunk to fit the empty corner of their bounds.
    for (const PixelBox& box : second ? std::vector<PixelBox>{ink, *second} : std::vector<PixelBox>{ink})
        for (const double x : {box.left, box.left + box.size})
            for (const double y : {box.top, box.top + box.size}) reach = std::max(reach, std::hypot(x - cx, y - cy));
    if (layout.ring) reach = std::max(reach, std::hypot(layout.ring->x - cx, layout.ring->y - cy) + layout.ring->radius);
    const PixelCircle safe = safeCircle(side);
    // A reach of 50 on a side of 108 gives 33 / 50 = 0.66. Reach is zero only for ink of no size
    // at the centre, and a scale of 1 then avoids dividing by zero.
    const double scale = reach > 0 ? safe.radius / reach : 1.0;
    const auto moveX = [&](double x) { return safe.x + (x - cx) * scale; };
    const auto moveY = [&](double y) { return safe.y + (y - cy) * scale; };
    const auto moveBox = [&](const PixelBox& box) { return PixelBox{moveX(box.left), moveY(box.top), box.size * scale}; };
    const auto moveCircle = [&](const PixelCircle& c) { return PixelCircle{moveX(c.x), moveY(c.y), c.radius * scale}; };

    // The tile goes through the same move as the ink, so it may no longer fill the picture; fields
    // not moved below stay as copied.
    CompositionLayout moved = layout;
    moved.tile = moveBox(layout.tile);
    moved.main = moveBox(layout.main);
    if (layout.ring) moved.ring = moveCircle(*layout.ring);
    if (layout.disc) moved.disc = moveCircle(*layout.disc);
    if (layout.badge) moved.badge = moveBox(*layout.badge);
    moved.gap = layout.gap * scale;
    return moved;
}

}  // namespace nano
