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
// `written` rows go to out. The vertical pass keeps one sum per column and
// walks rows, so it reads memory in order.
void boxBlur(const float* in, int width, int height, int radius, int written, std::vector<float>& across,
             float* out) {
    constexpr int kRowsAtOnce = 8;
    across.resize(std::size_t(width) * height);
    const float scale = 1.0f / (2 * radius + 1);
    int y = 0;
    for (; y + kRowsAtOnce <= height; y += kRowsAtOnce)
        blurAcross<kRowsAtOnce>(in, width, radius, scale, y, across.data());
    for (; y < height; ++y) blurAcross<1>(in, width, radius, scale, y, across.data());
    const auto row = [&](int y) { return &across[std::size_t(y) * width]; };
    std::vector<float> sums(width, 0.0f);
    for (int d = 0; d <= std::min(radius, height - 1); ++d)
        for (int x = 0; x < width; ++x) sums[x] += row(d)[x];
    for (int y = 0; y < written; ++y) {
        float* target = out + std::size_t(y) * width;
        for (int x = 0; x < width; ++x) target[x] = sums[x] * scale;
        if (y + radius + 1 < height)
            for (int x = 0; x < width; ++x) sums[x] += row(y + radius + 1)[x];
        if (y - radius >= 0)
            for (int x = 0; x < width; ++x) sums[x] -= row(y - radius)[x];
    }
}

// A soft shadow is blurred on cells of this many pixels a side, at most this
// many cells across the picture: it is smooth enough to be drawn from them.
constexpr int kMostSoftShadowCells = 256;
int softShadowCell(int side) { return std::max(1, side / kMostSoftShadowCells); }

// The cells (of cell pixels a side) that hold the pixels of box.
PixelRect cellsHolding(const PixelRect& box, int cell) {
    return {box.left / cell, box.top / cell, (box.right + cell - 1) / cell, (box.bottom + cell - 1) / cell};
}

// The alpha's mean over each cell of cells.
void cellMeans(const BoxedCoverage& alpha, int cell, const PixelRect& cells, std::vector<float>& means,
               const PartRunner& runner) {
    means.assign(std::size_t(cells.width()) * cells.height(), 0.0f);
    const float share = 1.0f / float(cell * cell);
    const PixelRect& box = alpha.box;
    runner.forEach(box.top / cell, (box.bottom + cell - 1) / cell, [&](int cy) {
        float* mean = &means[std::size_t(cy - cells.top) * cells.width()];
        for (int y = std::max(box.top, cy * cell); y < std::min(box.bottom, (cy + 1) * cell); ++y) {
            const float* values = alpha.row(y);
            for (int cx = box.left / cell; cx * cell < box.right; ++cx) {
                float sum = 0.0f;
                for (int x = std::max(box.left, cx * cell); x < std::min(box.right, (cx + 1) * cell); ++x)
                    sum += values[x - box.left];
                mean[cx - cells.left] += sum * share;
            }
        }
    });
}

// Draws the dropped blur of cells (width x height, from cells.left, cells.top)
// on the pixels of shadow.box, bilinearly, zero beyond the cells: first along
// each row of cells, then between the rows so widened.
void drawFromCells(const std::vector<float>& blurred, const PixelRect& cells, int cell, int drop,
                   std::vector<float>& widened, BoxedCoverage& shadow, const PartRunner& runner) {
    const int width = cells.width(), height = cells.height();
    const PixelRect& box = shadow.box;
    const int pixels = box.width();
    const auto across = [&](int x) { return (x + 0.5f) / cell - 0.5f - cells.left; };
    widened.resize(std::size_t(pixels) * height);
    runner.forEach(0, height, [&](int cy) {
        const float* row = &blurred[std::size_t(cy) * width];
        const auto at = [&](int cx) { return cx >= 0 && cx < width ? row[cx] : 0.0f; };
        float* out = &widened[std::size_t(cy) * pixels];
        for (int x = box.left; x < box.right; ++x) {
            const int left = static_cast<int>(std::floor(across(x)));
            const float right = across(x) - left;
            out[x - box.left] = at(left) * (1.0f - right) + at(left + 1) * right;
        }
    });
    shadow.values.resize(std::size_t(pixels) * box.height());
    const std::vector<float> zeros(pixels, 0.0f);
    const auto widenedRow = [&](int cy) {
        return cy >= 0 && cy < height ? &widened[std::size_t(cy) * pixels] : zeros.data();
    };
    runner.forEach(box.top, box.bottom, [&](int y) {
        const float at = (y - drop + 0.5f) / cell - 0.5f - cells.top;
        const int above = static_cast<int>(std::floor(at));
        const float down = at - above;
        const float* upper = widenedRow(above);
        const float* lower = widenedRow(above + 1);
        float* out = &shadow.values[std::size_t(y - box.top) * pixels];
        for (int x = 0; x < pixels; ++x) out[x] = upper[x] * (1.0f - down) + lower[x] * down;
    });
}

}  // namespace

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

void softShadowOf(const BoxedCoverage& alpha, int side, ShadowBuffers& buffers, BoxedCoverage& shadow,
                  const PartRunner& runner) {
    if (alpha.box.empty()) {
        shadow = {};
        return;
    }
    const int cell = softShadowCell(side), drop = softShadowDrop(side);
    const int radius = std::max(1, static_cast<int>(std::lround(double(softShadowRadius(side)) / cell)));
    // Blurred twice, the alpha reaches two radii beyond its ink.
    const int cellsAcross = (side + cell - 1) / cell, reach = 2 * radius;
    const PixelRect ink = cellsHolding(alpha.box, cell);
    const PixelRect cells{std::max(0, ink.left - reach), std::max(0, ink.top - reach),
                          std::min(cellsAcross, ink.right + reach), std::min(cellsAcross, ink.bottom + reach)};
    cellMeans(alpha, cell, cells, buffers.means, runner);
    const int width = cells.width(), height = cells.height();
    buffers.blurred.resize(std::size_t(width) * height);
    boxBlur(buffers.means.data(), width, height, radius, height, buffers.across, buffers.blurred.data());
    boxBlur(buffers.blurred.data(), width, height, radius, height, buffers.across, buffers.means.data());
    const PixelRect pixels{cells.left * cell, cells.top * cell, std::min(side, cells.right * cell),
                           std::min(side, cells.bottom * cell)};
    shadow.box = {pixels.left, pixels.top + drop, pixels.right, std::min(side, pixels.bottom + drop)};
    drawFromCells(buffers.means, cells, cell, drop, buffers.across, shadow, runner);
}

std::vector<float> softShadowOf(const std::vector<float>& alpha, int side) {
    ShadowBuffers buffers;
    BoxedCoverage shadow;
    softShadowOf(BoxedCoverage::of(alpha, side, inkRect(alpha, side)), side, buffers, shadow, PartRunner{});
    return shadow.plane(side);
}

void longShadowOf(const BoxedCoverage& alpha, int side, BoxedCoverage& shadow, const PartRunner& runner) {
    constexpr double kFadePer128th = 0.975;  // of the shadow, each 128th of the side it is dragged
    const auto fade = static_cast<float>(std::pow(kFadePer128th, 128.0 / side));
    const PixelRect& ink = alpha.box;
    shadow.box = ink.empty() ? PixelRect{} : PixelRect{ink.left, ink.top, side, side};
    const int width = shadow.box.width(), height = shadow.box.height(), inked = ink.width();
    shadow.values.resize(std::size_t(width) * height);
    // Each diagonal is swept on its own, so the parts take the diagonals on
    // either side of one through the middle, walking the rows together.
    const int parts = std::min(runner.parts, 2);
    const int middle = (width - height) / 2;
    runner.run(parts, [&](int part) {
        for (int v = 0; v < height; ++v) {
            const int cut = std::clamp(v + middle, 0, width);
            const int begin = parts == 1 || part == 0 ? 0 : cut;
            const int end = parts == 1 || part == 1 ? width : cut;
            // The alpha lies on the row's first `inked` pixels, or nowhere below the ink.
            const float* in = ink.top + v < ink.bottom ? alpha.row(ink.top + v) : nullptr;
            const int inkEnd = in ? std::clamp(inked, begin, end) : begin;
            float* out = &shadow.values[std::size_t(v) * width];
            if (v == 0) {
                std::copy(in + begin, in + inkEnd, out + begin);
                std::fill(out + inkEnd, out + end, 0.0f);
                continue;
            }
            const float* above = out - width;
            int u = begin;
            if (u == 0 && end > 0) out[u++] = in && inked > 0 ? in[0] : 0.0f;
            for (; u < inkEnd; ++u) out[u] = std::max(in[u], fade * above[u - 1]);
            for (; u < end; ++u) out[u] = std::max(0.0f, fade * above[u - 1]);
        }
    });
}

std::vector<float> longShadowOf(const std::vector<float>& alpha, int side) {
    BoxedCoverage shadow;
    longShadowOf(BoxedCoverage::of(alpha, side, inkRect(alpha, side)), side, shadow, PartRunner{});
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
