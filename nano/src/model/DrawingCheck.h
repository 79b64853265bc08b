#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nano {

// The SVG a model's drawings are kept to, which the builder writes and every
// drawing is checked against before it is drawn or written out: elements g,
// defs, path, circle, ellipse, rect, line, polyline, polygon, linearGradient,
// radialGradient, stop and clipPath with their geometry, paint, opacity,
// transform and gradient attributes (at most kMostLayers opacities and clip
// paths), and dashes of at least half a unit on
// shapes, at most kMostDashes of them in all as the shapes' numbers bound them;
// references only as url(#id) (in any case) or #id within the document; no
// text between elements, comments, declarations, processing instructions,
// entities, escapes, style, script, foreign objects, images, filters, masks
// or external references. The
// bounds lie a little above the largest drawing of a built model (the lizard
// emoji: 172,613 bytes, 166,521 of them path data; 281 elements in fireworks;
// groups 2 deep), so that no drawing costs much more than those do.
inline constexpr std::size_t kMostDrawingBytes = 192 * 1024;
inline constexpr std::size_t kMostDrawingElements = 512;
inline constexpr std::size_t kMostDrawingDepth = 8;
// The bytes of path data (d and points) in one drawing.
inline constexpr std::size_t kMostPathDataBytes = 176 * 1024;
// Elements with an opacity or a clip path in one drawing: each is drawn on a
// layer of its own the size of the picture (the built model's most: 16
// opacities, no clip paths).
inline constexpr std::size_t kMostLayers = 32;
// Dashes in one drawing, each shape's counted as eight times the sum of the
// sizes of its geometry's numbers over the dash pattern's length (the
// builder's one dashed line: 88): a stroke costs its dashes to draw.
inline constexpr std::size_t kMostDashes = 1024;

// Why drawing falls outside that subset ("element <script> not allowed"), or
// empty when it lies inside.
std::string drawingFault(std::string_view drawing);

}  // namespace nano
