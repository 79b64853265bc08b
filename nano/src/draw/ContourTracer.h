#pragma once

#include <string>
#include <vector>

namespace nano {

// SVG path data of the region where a side x side field (row by row, values
// at pixel centres, zero outside) exceeds level: closed outlines found by
// marching squares with linear interpolation, holes the other way round (for
// the nonzero fill rule), in field pixels times scale.
std::string contourPath(const std::vector<float>& field, int side, float level, double scale);

}  // namespace nano
