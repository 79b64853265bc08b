#include "draw/Layers.h"

#include "draw/SvgDrawing.h"
#include "draw/SvgRenderer.h"
#include "draw/SvgText.h"

#include <cmath>
#include <stdexcept>

namespace nano {

namespace {

// The horizontal running sums of Rows rows from first, side by side: each
// row's sum takes the same steps as it would alone, but the rows' chains of
// additions overlap. The plane is zero outside its width.
template <int Rows>
void blurAcross(const float* in, int width, int radius, float scale, int first, float* across) {
    const auto at = [&](int r, int x) { return in[std::size_t(first + r) * width + x]; };
    float sums[Rows] = {};
    for (int r = 0; r < Rows; ++r)
        for (int d = 0; d <= std::min(radius, width - 1); ++d) sums[r] += at(r, d);
    for (int x = 0; x < width; ++x) {
        for (int r = 0; r < Rows; ++r) across[std::size_t(first + r) * width + x] = sums[r] * scale;
        if (x + radius + 1 < width)
            for (int r = 0; r < Rows; ++r) sums[r] += at(r, x + radius + 1);
        if (x - radius >= 0)
            for (int r = 0; r < Rows; ++r) sums[r] -= at(r, x - radius);
    }
}

// Running-sum box blur of a width x height plane, zero outside it; its first
// `written` rows go to out. The parts take the rows of the horizontal pass,
// then the columns of the vertical one, which keeps one sum per column and
// walks rows, so it reads memory in order.
void boxBlur(const float* in, int width, int height, int radius, int written, std::vector<float>& across,
             float* out, const PartRunner& runner) {
    constexpr int kRowsAtOnce = 8;
    across.resize(std::size_t(width) * height);
    const float scale = 1.0f / (2 * radius + 1);
    const int parts = runner.parts;
    runner.run(parts, [&](int part) {
        const int end = height * (part + 1) / parts;
        int y = height * part / parts;
        for (; y + kRowsAtOnce <= end; y += kRowsAtOnce)
            blurAcross<kRowsAtOnce>(in, width, radius, scale, y, across.data());
        for (; y < end; ++y) blurAcross<1>(in, width, radius, scale, y, across.data());
    });
    runner.run(parts, [&](int part) {
        const int left = width * part / parts, right = width * (part + 1) / parts;
        const auto row = [&](int y) { return &across[std::size_t(y) * width + left]; };
        const int columns = right - left;
        std::vector<float> sums(columns, 0.0f);
        for (int d = 0; d <= std::min(radius, height - 1); ++d)
            for (int x = 0; x < columns; ++x) sums[x] += row(d)[x];
        for (int y = 0; y < written; ++y) {
            float* target = out + std::size_t(y) * width + left;
            for (int x = 0; x < columns; ++x) target[x] = sums[x] * scale;
            if (y + radius + 1 < height)
                for (int x = 0; x < columns; ++x) sums[x] += row(y + radius + 1)[x];
            if (y - radius >= 0)
                for (int x = 0; x < columns; ++x) sums[x] -= row(y - radius)[x];
        }
    });
}

}  // namespace

void inTurn(int parts, const std::function<void(int)>& part) {
    for (int i = 0; i < parts; ++i) part(i);
}

PixelRect united(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

PixelRect inkRect(const std::vector<float>& alpha, int side) {
    PixelRect ink;
    for (int y = 0; y < side; ++y) {
        const float* row = &alpha[std::size_t(y) * side];
        int begin = 0, end = side;
        while (begin < end && row[begin] == 0.0f) ++begin;
        while (end > begin && row[end - 1] == 0.0f) --end;
        ink = united(ink, {begin, y, end, y + 1});
    }
    return ink;
}

BoxedCoverage BoxedCoverage::of(const std::vector<float>& plane, int side, const PixelRect& box) {
    BoxedCoverage boxed{box, std::vector<float>(std::size_t(box.width()) * box.height())};
    for (int y = box.top; y < box.bottom; ++y)
        std::copy_n(&plane[std::size_t(y) * side + box.left], box.width(), boxed.row(y));
    return boxed;
}

BoxedCoverage BoxedCoverage::whole(std::vector<float> plane, int side) {
    return {{0, 0, side, side}, std::move(plane)};
}

std::vector<float> BoxedCoverage::plane(int side) const {
    std::vector<float> plane(std::size_t(side) * side, 0.0f);
    for (int y = box.top; y < box.bottom; ++y)
        std::copy_n(row(y), box.width(), &plane[std::size_t(y) * side + box.left]);
    return plane;
}

std::vector<float> drawAlpha(const std::string& elements, int side) {
    auto picture = renderSvg(svgStart(side) + elements + kSvgEnd, side, side);
    if (!picture) throw std::runtime_error("a part of the composition does not draw");
    return std::move(picture->alpha);
}

std::string pathElement(const std::string& data) { return "<path d=\"" + data + "\"/>"; }

std::string circleElement(const PixelCircle& circle) {
    return svgFormat("<circle cx=\"{}\" cy=\"{}\" r=\"{}\"/>", {circle.x, circle.y, circle.radius});
}

PixelRect softShadowReach(const PixelRect& ink, int side) {
    if (ink.empty()) return {};
    // Blurred twice, the alpha reaches two radii beyond its ink.
    const int reach = 2 * softShadowRadius(side);
    return {std::max(0, ink.left - reach), std::max(0, ink.top - reach), std::min(side, ink.right + reach),
            std::min(side, ink.bottom + reach)};
}

PixelRect longShadowReach(const PixelRect& ink, int side) {
    return ink.empty() ? PixelRect{} : PixelRect{ink.left, ink.top, side, side};
}

void softShadowOf(const BoxedCoverage& alpha, int side, ShadowBuffers& buffers, BoxedCoverage& shadow,
                  const PartRunner& runner) {
    const PixelRect& blurred = alpha.box;
    if (blurred.empty()) {
        shadow = {};
        return;
    }
    const int radius = softShadowRadius(side), drop = softShadowDrop(side);
    shadow.box = {blurred.left, blurred.top + drop, blurred.right, std::min(side, blurred.bottom + drop)};
    const int width = blurred.width(), height = blurred.height();
    shadow.values.resize(std::size_t(width) * shadow.box.height());
    buffers.blurred.resize(std::size_t(width) * height);
    boxBlur(alpha.values.data(), width, height, radius, height, buffers.across, buffers.blurred.data(), runner);
    boxBlur(buffers.blurred.data(), width, height, radius, shadow.box.height(), buffers.across,
            shadow.values.data(), runner);
}

std::vector<float> softShadowOf(const std::vector<float>& alpha, int side) {
    ShadowBuffers buffers;
    BoxedCoverage shadow;
    softShadowOf(BoxedCoverage::of(alpha, side, softShadowReach(inkRect(alpha, side), side)), side, buffers, shadow,
                 PartRunner{});
    return shadow.plane(side);
}

void longShadowOf(const BoxedCoverage& alpha, int side, BoxedCoverage& shadow, const PartRunner& runner) {
    constexpr double kFadePer128th = 0.975;  // of the shadow, each 128th of the side it is dragged
    const auto fade = static_cast<float>(std::pow(kFadePer128th, 128.0 / side));
    shadow.box = alpha.box;
    const int width = shadow.box.width(), height = shadow.box.height();
    shadow.values.resize(std::size_t(width) * height);
    // Each diagonal is swept on its own, so the parts take the diagonals on
    // either side of one through the middle, walking the rows together.
    const int parts = std::min(runner.parts, 2);
    const int middle = (width - height) / 2;
    runner.run(parts, [&](int part) {
        for (int v = 0; v < height; ++v) {
            const int cut = std::clamp(v + middle, 0, width);
            int u = parts == 1 || part == 0 ? 0 : cut;
            const int end = parts == 1 || part == 1 ? width : cut;
            const float* in = &alpha.values[std::size_t(v) * width];
            float* out = &shadow.values[std::size_t(v) * width];
            if (v == 0) {
                std::copy(in + u, in + end, out + u);
                continue;
            }
            if (u == 0 && end > 0) out[u++] = in[0];
            const float* above = out - width;
            for (; u < end; ++u) out[u] = std::max(in[u], fade * above[u - 1]);
        }
    });
}

std::vector<float> longShadowOf(const std::vector<float>& alpha, int side) {
    BoxedCoverage shadow;
    longShadowOf(BoxedCoverage::of(alpha, side, longShadowReach(inkRect(alpha, side), side)), side, shadow,
                 PartRunner{});
    return shadow.plane(side);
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
