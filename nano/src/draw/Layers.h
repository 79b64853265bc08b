#pragma once

#include "compose/CompositionLayout.h"

#include <string>
#include <vector>

namespace nano {

// Layers of a composition as alpha planes (0..1, side x side, row by row),
// shared by the pictures and the SVG documents' shadows.

// The alpha of SVG elements drawn on a side x side picture. Throws
// std::runtime_error when they do not draw.
std::vector<float> drawAlpha(const std::string& elements, int side);

std::string pathElement(const std::string& data);
std::string circleElement(const PixelCircle& circle);

// The memory a soft shadow is made in, kept between pictures so it is reused.
struct ShadowBuffers {
    std::vector<float> across;
    std::vector<float> blurred;
};

// A soft shadow's coverage: the alpha blurred and dropped a little.
std::vector<float> softShadowOf(const std::vector<float>& alpha, int side);
void softShadowOf(const std::vector<float>& alpha, int side, ShadowBuffers& buffers, std::vector<float>& shadow);
// A long shadow's coverage: the alpha swept to the bottom right as far as the
// picture goes, fading as it goes.
std::vector<float> longShadowOf(const std::vector<float>& alpha, int side);
void longShadowOf(const std::vector<float>& alpha, int side, std::vector<float>& shadow);

// An outline ring's coverage: the alpha spread by width pixels every way.
std::vector<float> outlineOf(const std::vector<float>& alpha, int side, double width);

}  // namespace nano
