#include "draw/Layers.h"

#include "draw/SvgDrawing.h"
#include "draw/SvgRenderer.h"
#include "draw/SvgText.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace nano {

namespace {

// Running-sum box blur of an alpha plane, zero outside it. The vertical pass
// keeps one sum per column and walks rows, so it reads memory in order.
std::vector<float> boxBlur(const std::vector<float>& alpha, int side, int radius) {
    std::vector<float> across(alpha.size()), result(alpha.size());
    const float scale = 1.0f / (2 * radius + 1);
    for (int y = 0; y < side; ++y) {
        const float* in = &alpha[std::size_t(y) * side];
        float* out = &across[std::size_t(y) * side];
        float sum = 0;
        for (int d = 0; d <= std::min(radius, side - 1); ++d) sum += in[d];
        for (int x = 0; x < side; ++x) {
            out[x] = sum * scale;
            if (x + radius + 1 < side) sum += in[x + radius + 1];
            if (x - radius >= 0) sum -= in[x - radius];
        }
    }
    const auto row = [&](int y) { return &across[std::size_t(y) * side]; };
    std::vector<float> sums(side, 0.0f);
    for (int d = 0; d <= std::min(radius, side - 1); ++d)
        for (int x = 0; x < side; ++x) sums[x] += row(d)[x];
    for (int y = 0; y < side; ++y) {
        float* out = &result[std::size_t(y) * side];
        for (int x = 0; x < side; ++x) out[x] = sums[x] * scale;
        if (y + radius + 1 < side)
            for (int x = 0; x < side; ++x) sums[x] += row(y + radius + 1)[x];
        if (y - radius >= 0)
            for (int x = 0; x < side; ++x) sums[x] -= row(y - radius)[x];
    }
    return result;
}

}  // namespace

std::vector<float> drawAlpha(const std::string& elements, int side) {
    auto picture = renderSvg(svgStart(side) + elements + kSvgEnd, side, side);
    if (!picture) throw std::runtime_error("a part of the composition does not draw");
    return std::move(picture->alpha);
}

std::string pathElement(const std::string& data) { return "<path d=\"" + data + "\"/>"; }

std::string circleElement(const PixelCircle& circle) {
    return svgFormat("<circle cx=\"{}\" cy=\"{}\" r=\"{}\"/>", {circle.x, circle.y, circle.radius});
}

std::vector<float> softShadowOf(const std::vector<float>& alpha, int side) {
    const int radius = softShadowRadius(side), drop = softShadowDrop(side);
    const std::vector<float> blurred = boxBlur(boxBlur(alpha, side, radius), side, radius);
    std::vector<float> shadow(alpha.size(), 0.0f);
    for (int y = drop; y < side; ++y)
        std::copy_n(&blurred[std::size_t(y - drop) * side], side, &shadow[std::size_t(y) * side]);
    return shadow;
}

std::vector<float> longShadowOf(const std::vector<float>& alpha, int side) {
    constexpr double kFadePer128th = 0.975;  // of the shadow, each 128th of the side it is dragged
    const auto fade = static_cast<float>(std::pow(kFadePer128th, 128.0 / side));
    std::vector<float> shadow(alpha);
    for (int y = 1; y < side; ++y)
        for (int x = 1; x < side; ++x) {
            float& here = shadow[std::size_t(y) * side + x];
            here = std::max(here, fade * shadow[std::size_t(y - 1) * side + (x - 1)]);
        }
    return shadow;
}

std::vector<float> outlineOf(const std::vector<float>& alpha, int side, double width) {
    std::vector<float> outline(alpha);
    const int reach = static_cast<int>(width);
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            if (dx * dx + dy * dy > width * width) continue;
            for (int y = std::max(0, -dy); y < std::min(side, side - dy); ++y)
                for (int x = std::max(0, -dx); x < std::min(side, side - dx); ++x) {
                    float& here = outline[std::size_t(y) * side + x];
                    here = std::max(here, alpha[std::size_t(y + dy) * side + x + dx]);
                }
        }
    return outline;
}

}  // namespace nano
