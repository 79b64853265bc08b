#include "draw/SmallGlyph.h"

#include "draw/Layers.h"
#include "draw/SvgDrawing.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace nano {

namespace {

// Raised lines may close at most this share of the glyph's open pixels.
constexpr double kMostClosedShare = 0.4;

struct InkBox {
    int left, top, right, bottom;
};

// The box around every pixel the ink touches.
InkBox inkBox(const std::vector<float>& alpha, int side) {
    InkBox box{side, side, -1, -1};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (alpha[std::size_t(y) * side + x] > 0.0f) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// The pixels of the box that the ink leaves mostly open.
int openPixels(const std::vector<float>& alpha, int side, const InkBox& box) {
    int open = 0;
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x) open += alpha[std::size_t(y) * side + x] < 0.5f;
    return open;
}

// What a clear pixel inside the glyph (an opening) is worth against the fuzz of
// its edges, and how much a shift must gain, at least, to be taken.
constexpr double kEnclosedPixelWorth = 3.0;
constexpr double kLeastGain = 1.0, kLeastGainShare = 0.2;

// How far the alpha is from whole pixels: 0 when every pixel is fully in or out.
double fuzz(const std::vector<float>& alpha) {
    double sum = 0;
    for (const float a : alpha) sum += a * (1.0f - a);
    return sum;
}

// The clear pixels (alpha under 0.1) the ink encloses: those no path of mostly
// open pixels joins to the picture's edge.
int enclosedClearPixels(const std::vector<float>& alpha, int side) {
    std::vector<char> reached(alpha.size(), 0);
    std::vector<int> stack;
    const auto visit = [&](int x, int y) {
        const std::size_t p = std::size_t(y) * side + x;
        if (reached[p] || alpha[p] >= 0.5f) return;
        reached[p] = 1;
        stack.push_back(int(p));
    };
    for (int i = 0; i < side; ++i) {
        visit(i, 0);
        visit(i, side - 1);
        visit(0, i);
        visit(side - 1, i);
    }
    while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        const int x = p % side, y = p / side;
        if (x > 0) visit(x - 1, y);
        if (x + 1 < side) visit(x + 1, y);
        if (y > 0) visit(x, y - 1);
        if (y + 1 < side) visit(x, y + 1);
    }
    int enclosed = 0;
    for (std::size_t p = 0; p < alpha.size(); ++p) enclosed += !reached[p] && alpha[p] < 0.1f;
    return enclosed;
}

}  // namespace

double mainLineWeight(const SymbolView& main, const CompositionLayout& layout, int side) {
    if (layout.mainRaisedLineWeight == 0 || !main.outline || main.kind != SymbolKind::Mask) return 0;
    const auto draw = [&](double lineWeight) {
        return drawAlpha(symbolElement(main, layout.main, layout.mainOnGrid, Rgb{0, 0, 0}, lineWeight), side);
    };
    const std::vector<float> raisedAlpha = draw(layout.mainRaisedLineWeight);
    const InkBox box = inkBox(raisedAlpha, side);
    const int own = openPixels(draw(0), side, box), raised = openPixels(raisedAlpha, side, box);
    return raised >= (1 - kMostClosedShare) * own ? layout.mainRaisedLineWeight : 0;
}

SmallGlyph smallGlyph(const SymbolView& main, const CompositionLayout& layout, int side) {
    SmallGlyph glyph{layout.main, mainLineWeight(main, layout, side)};
    if (!layout.mainOnGrid || !main.onGrid) return glyph;
    double bestBlur = 0;
    bool first = true;
    for (const double down : {0.0, 0.5})
        for (const double right : {0.0, 0.5}) {
            const PixelBox box{layout.main.left + right, layout.main.top + down, layout.main.size};
            const auto alpha = drawAlpha(symbolElement(main, box, true, Rgb{0, 0, 0}, glyph.lineWeight), side);
            const double blur = fuzz(alpha) - kEnclosedPixelWorth * enclosedClearPixels(alpha, side);
            // Shifting must make the glyph clearly crisper.
            if (first || blur < bestBlur - std::max(kLeastGain, kLeastGainShare * std::abs(bestBlur))) {
                bestBlur = blur;
                glyph.box = box;
                first = false;
            }
        }
    return glyph;
}

}  // namespace nano
