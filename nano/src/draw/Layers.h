#pragma once

#include "compose/CompositionLayout.h"
#include "draw/PartRunner.h"

#include <algorithm>
#include <string>
#include <vector>

namespace nano {

// Layers of a composition as alpha planes (0..1, side x side, row by row),
// shared by the pictures and the SVG documents' shadows.


// The pixels [left, right) x [top, bottom) of a picture.
struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return std::max(0, right - left); }
    int height() const { return std::max(0, bottom - top); }
    bool empty() const { return width() == 0 || height() == 0; }
};

// The smallest rectangle holding both.
PixelRect united(const PixelRect& a, const PixelRect& b);
// The smallest rectangle outside which a side x side plane is zero.
PixelRect inkRect(const std::vector<float>& alpha, int side);

// A layer's coverage kept on a rectangle of the picture, outside which it is zero.
struct BoxedCoverage {
    PixelRect box;
    std::vector<float> values;  // box.width() x box.height(), row by row

    // A side x side plane's coverage on box.
    static BoxedCoverage of(const std::vector<float>& plane, int side, const PixelRect& box);
    static BoxedCoverage whole(std::vector<float> plane, int side);
    // The whole picture's plane of coverage on a side x side picture.
    std::vector<float> plane(int side) const;
    // The values of row y (box.top <= y < box.bottom), from column box.left;
    // a box of no width has no values, so its rows are the data pointer itself.
    const float* row(int y) const { return values.data() + std::size_t(y - box.top) * box.width(); }
    float* row(int y) { return values.data() + std::size_t(y - box.top) * box.width(); }
};

// The alpha of SVG elements drawn on a side x side picture. Throws
// std::runtime_error when they do not draw.
std::vector<float> drawAlpha(const std::string& elements, int side);

std::string pathElement(const std::string& data);
std::string circleElement(const PixelCircle& circle);

// The memory a soft shadow is made in, kept between pictures so it is reused.
struct ShadowBuffers {
    std::vector<float> means;
    std::vector<float> across;
    std::vector<float> blurred;
};

// A soft shadow's coverage: the alpha blurred and dropped a little; on large
// pictures it is blurred on cells of several pixels and drawn from them. The
// alpha is given on a rectangle outside which it is zero.
void softShadowOf(const BoxedCoverage& alpha, int side, ShadowBuffers& buffers, BoxedCoverage& shadow,
                  const PartRunner& runner);
std::vector<float> softShadowOf(const std::vector<float>& alpha, int side);
// A long shadow's coverage: the alpha swept to the bottom right as far as the
// picture goes, fading as it goes.
void longShadowOf(const BoxedCoverage& alpha, int side, BoxedCoverage& shadow, const PartRunner& runner);
std::vector<float> longShadowOf(const std::vector<float>& alpha, int side);

// An outline ring's coverage: the alpha spread by width pixels every way.
std::vector<float> outlineOf(const std::vector<float>& alpha, int side, double width);

}  // namespace nano
