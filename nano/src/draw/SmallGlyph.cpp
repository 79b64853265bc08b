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
// The glyph sets draw their lines 2 units wide on a 24-unit grid.
constexpr double kOwnLineUnits = 2, kGridUnits = 24;
// Line widths, in pixels, this close are the same.
constexpr double kSameWidth = 1e-6;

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
// its edges, and how much a shift must gain, at least, to be taken: at tiny
// sides, where every pixel counts, less.
constexpr double kEnclosedPixelWorth = 3.0;
constexpr double kLeastGain = 1.0, kLeastGainShare = 0.2;
constexpr double kTinyLeastGain = 0.5, kTinyLeastGainShare = 0.05;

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

// A tiny glyph is drawn no smaller than this share of the picture.
constexpr double kLeastTinyGridShare = 0.75;
// Alpha above this on a pixel of the picture's edge: the ink reaches it.
constexpr float kEdgeInk = 0.02f;

bool reachesEdge(const std::vector<float>& alpha, int side) {
    const auto inked = [&](int x, int y) { return alpha[std::size_t(y) * side + x] > kEdgeInk; };
    for (int i = 0; i < side; ++i)
        if (inked(i, 0) || inked(i, side - 1) || inked(0, i) || inked(side - 1, i)) return true;
    return false;
}

struct FittedBox {
    PixelBox box;
    std::vector<float> alpha;
};

// The symbol's box moved (and, off its grid at tiny sides, enlarged) where that
// clearly puts more of its edges on whole pixels. Above the tiny sides a
// glyph's edges lie on half pixels at most, so half-pixel shifts find them; at
// tiny sides any symbol is moved by quarter pixels, a glyph also by thirds (for
// a grid of 2/3 pixel a unit); one off the grid is enlarged by a pixel.
FittedBox fittedBox(const SymbolView& main, const CompositionLayout& layout, int side, double lineWeight) {
    const bool onGrid = layout.mainOnGrid && main.onGrid;
    const bool tiny = side <= kMostTinySide;
    std::vector<double> shifts = tiny ? std::vector<double>{0.0, 0.25, -0.25, 0.5} : std::vector<double>{0.0, 0.5};
    if (tiny && onGrid) shifts.insert(shifts.end(), {1.0 / 3, -1.0 / 3});
    const std::vector<double> growths = tiny && !onGrid ? std::vector<double>{0.0, 1.0} : std::vector<double>{0.0};
    const double leastGain = tiny ? kTinyLeastGain : kLeastGain;
    const double leastGainShare = tiny ? kTinyLeastGainShare : kLeastGainShare;
    FittedBox best{layout.main, {}};
    double bestBlur = 0;
    for (const double growth : growths)
        for (const double down : shifts)
            for (const double right : shifts) {
                const PixelBox box{layout.main.left + right - growth / 2, layout.main.top + down - growth / 2,
                                   layout.main.size + growth};
                auto alpha = drawAlpha(symbolElement(main, box, onGrid, Rgb{0, 0, 0}, lineWeight), side);
                const double blur = fuzz(alpha) - kEnclosedPixelWorth * enclosedClearPixels(alpha, side);
                // Moving or scaling must make the symbol clearly crisper.
                if (best.alpha.empty() || blur < bestBlur - std::max(leastGain, leastGainShare * std::abs(bestBlur))) {
                    bestBlur = blur;
                    best = {box, std::move(alpha)};
                }
            }
    return best;
}

}  // namespace

double mainLineWeight(const SymbolView& main, const CompositionLayout& layout, int side) {
    if (!main.outline || main.kind != SymbolKind::Mask || !layout.mainOnGrid || !main.onGrid) return 0;
    if (side > kMostTinySide) {
        if (layout.mainRaisedLineWeight == 0) return 0;
        const auto draw = [&](double lineWeight) {
            return drawAlpha(symbolElement(main, layout.main, true, Rgb{0, 0, 0}, lineWeight), side);
        };
        const std::vector<float> raisedAlpha = draw(layout.mainRaisedLineWeight);
        const InkBox box = inkBox(raisedAlpha, side);
        const int own = openPixels(draw(0), side, box), raised = openPixels(raisedAlpha, side, box);
        return raised >= (1 - kMostClosedShare) * own ? layout.mainRaisedLineWeight : 0;
    }
    // Lines of whole pixels: the grid's own where they are whole, else the next whole width.
    const double pixelsPerUnit = layout.main.size / kGridUnits;
    const double ownPixels = kOwnLineUnits * pixelsPerUnit;
    const double pixels = std::ceil(ownPixels - kSameWidth);
    if (pixels - ownPixels < kSameWidth) return 0;
    const double raisedWeight = pixels / pixelsPerUnit;
    // Each drawn as crisply as it can be, since a line on half pixels blurs over its openings.
    const std::vector<float> raisedAlpha = fittedBox(main, layout, side, raisedWeight).alpha;
    const InkBox box = inkBox(raisedAlpha, side);
    const int own = openPixels(fittedBox(main, layout, side, 0).alpha, side, box);
    return openPixels(raisedAlpha, side, box) >= (1 - kMostClosedShare) * own ? raisedWeight : 0;
}

SmallGlyph smallGlyph(const SymbolView& main, const CompositionLayout& layout, int side) {
    const bool onGrid = layout.mainOnGrid && main.onGrid;
    if (!onGrid && side > kMostTinySide) return {layout.main, 0};
    // At tiny sides a glyph's grid takes the tile's width; one whose ink runs past the grid's keyline
    // is drawn a pixel smaller at a time until it leaves the picture's outer pixels clear.
    CompositionLayout kept = layout;
    for (;;) {
        const double lineWeight = mainLineWeight(main, kept, side);
        FittedBox fitted = fittedBox(main, kept, side, lineWeight);
        if (!onGrid || side > kMostTinySide || kept.main.size - 1 < kLeastTinyGridShare * side ||
            !reachesEdge(fitted.alpha, side))
            return {fitted.box, lineWeight};
        kept.main.size -= 1;
        kept.main.left = kept.main.top = std::floor((side - kept.main.size) / 2);
    }
}

}  // namespace nano
