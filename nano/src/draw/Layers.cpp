#include "draw/Layers.h"

#include "draw/SvgDrawing.h"
#include "draw/SvgRenderer.h"
#include "draw/SvgText.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace nano {

namespace {

// The horizontal running sums of Rows rows from first, side by side: each
// row's sum takes the same steps as it would alone, but the rows' chains of
// additions overlap.
template <int Rows>
void blurAcross(const float* alpha, int side, int radius, float scale, int first, float* across) {
    const auto in = [&](int r, int x) { return alpha[std::size_t(first + r) * side + x]; };
    float sums[Rows] = {};
    for (int r = 0; r < Rows; ++r)
        for (int d = 0; d <= std::min(radius, side - 1); ++d) sums[r] += in(r, d);
    for (int x = 0; x < side; ++x) {
        for (int r = 0; r < Rows; ++r) across[std::size_t(first + r) * side + x] = sums[r] * scale;
        if (x + radius + 1 < side)
            for (int r = 0; r < Rows; ++r) sums[r] += in(r, x + radius + 1);
        if (x - radius >= 0)
            for (int r = 0; r < Rows; ++r) sums[r] -= in(r, x - radius);
    }
}

// Running-sum box blur of an alpha plane, zero outside it, written to out
// shifted down by drop rows (the rows above left as they are). The vertical
// pass keeps one sum per column and walks rows, so it reads memory in order.
void boxBlur(const std::vector<float>& alpha, int side, int radius, int drop, std::vector<float>& across,
             std::vector<float>& out) {
    constexpr int kRowsAtOnce = 8;
    across.resize(alpha.size());
    out.resize(alpha.size());
    const float scale = 1.0f / (2 * radius + 1);
    int y = 0;
    for (; y + kRowsAtOnce <= side; y += kRowsAtOnce)
        blurAcross<kRowsAtOnce>(alpha.data(), side, radius, scale, y, across.data());
    for (; y < side; ++y) blurAcross<1>(alpha.data(), side, radius, scale, y, across.data());
    const auto row = [&](int y) { return &across[std::size_t(y) * side]; };
    std::vector<float> sums(side, 0.0f);
    for (int d = 0; d <= std::min(radius, side - 1); ++d)
        for (int x = 0; x < side; ++x) sums[x] += row(d)[x];
    for (int y = 0; y + drop < side; ++y) {
        float* written = &out[std::size_t(y + drop) * side];
        for (int x = 0; x < side; ++x) written[x] = sums[x] * scale;
        if (y + radius + 1 < side)
            for (int x = 0; x < side; ++x) sums[x] += row(y + radius + 1)[x];
        if (y - radius >= 0)
            for (int x = 0; x < side; ++x) sums[x] -= row(y - radius)[x];
    }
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

void softShadowOf(const std::vector<float>& alpha, int side, ShadowBuffers& buffers, std::vector<float>& shadow) {
    const int radius = softShadowRadius(side), drop = softShadowDrop(side);
    boxBlur(alpha, side, radius, 0, buffers.across, buffers.blurred);
    boxBlur(buffers.blurred, side, radius, drop, buffers.across, shadow);
    std::fill_n(shadow.begin(), std::size_t(std::min(drop, side)) * side, 0.0f);
}

std::vector<float> softShadowOf(const std::vector<float>& alpha, int side) {
    ShadowBuffers buffers;
    std::vector<float> shadow;
    softShadowOf(alpha, side, buffers, shadow);
    return shadow;
}

void longShadowOf(const std::vector<float>& alpha, int side, std::vector<float>& shadow) {
    constexpr double kFadePer128th = 0.975;  // of the shadow, each 128th of the side it is dragged
    const auto fade = static_cast<float>(std::pow(kFadePer128th, 128.0 / side));
    shadow.assign(alpha.begin(), alpha.end());
    for (int y = 1; y < side; ++y)
        for (int x = 1; x < side; ++x) {
            float& here = shadow[std::size_t(y) * side + x];
            here = std::max(here, fade * shadow[std::size_t(y - 1) * side + (x - 1)]);
        }
}

std::vector<float> longShadowOf(const std::vector<float>& alpha, int side) {
    std::vector<float> shadow;
    longShadowOf(alpha, side, shadow);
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
