#pragma once

#include <vector>

namespace nano {

// The alpha (side x side, row by row) spread by width pixels every way, as
// outlineOf does, in time proportional to the pixels around the ink however
// wide: beyond the alpha itself, a pixel's coverage falls from 1 to 0 as its
// distance from the nearest pixel the alpha covers at least half (whose ink
// reaches about half a pixel further) goes from width to width + 1 (an exact
// Euclidean distance transform).
std::vector<float> spreadByDistance(const std::vector<float>& alpha, int side, double width);

}  // namespace nano
