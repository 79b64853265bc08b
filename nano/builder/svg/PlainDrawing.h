#pragma once

#include <optional>
#include <string>

namespace nano::builder {

// The same drawing in the elements every SVG renderer draws alike: clip paths
// are resolved into the geometry they leave (clipped strokes become filled
// outlines), <use> elements are replaced by copies of what they reference,
// gradients are written out whole (no href) at the front, and rgba() colours
// become #rrggbb with their alpha in the matching opacity. Curves that are
// clipped are flattened to within tolerance units of the drawing, and the
// outlines written to step units. Nothing when the fragment does not parse.
std::optional<std::string> plainDrawing(const std::string& fragment, double tolerance, double step);

}  // namespace nano::builder
