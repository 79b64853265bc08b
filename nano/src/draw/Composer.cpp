#include "draw/Composer.h"

#include "compose/CompositionColours.h"
#include "compose/SymbolOutline.h"
#include "diffusion/LatentEncoder.h"
#include "draw/DistanceSpread.h"
#include "draw/Layers.h"
#include "draw/SmallGlyph.h"
#include "draw/SvgDrawing.h"
#include "draw/SvgRenderer.h"
#include "draw/SvgText.h"
#include "style/DesignColours.h"
#include "style/DesignedSvg.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <type_traits>

namespace nano {

namespace {

constexpr Rgb kBlack{0, 0, 0};

// The loops over a row are inlined wherever they are used, so that a band of
// a picture composed for AVX2 runs them in its wider steps.
#define NANO_ROW_LOOP [[gnu::always_inline]] inline

// The margin of a main symbol's square beyond its box, in sides of the box.
constexpr double kSymbolSquareMargin = 1.0 / 12.0;

// Pictures of at least this many pixels are composed across the pool.
constexpr int kLeastPooledPixels = 256 * 256;

// The nearest byte to a channel value (a blend of colours, so far inside the
// range of int). Clamped after rounding, as integers, which vectorises.
NANO_ROW_LOOP std::uint8_t roundedByte(float value) {
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(value + 0.5f), 0, 255));
}

// One row being composed: a run of floats per channel, so that each layer is
// put over the whole row in one loop.
struct Row {
    Row(int side, bool transparent)
        : channels{std::vector<float>(side), std::vector<float>(side), std::vector<float>(side)},
          cover(transparent ? side : 0) {}
    std::array<std::vector<float>, 3> channels;  // premultiplied by cover in a transparent row
    std::vector<float> cover;  // a transparent row's alpha (0..1); empty in an opaque one
    std::array<std::vector<std::uint8_t>, 3> rounded;  // a picture's row as bytes, before they are interleaved
};

// Adds a layer's alpha over the span to a transparent row's cover.
NANO_ROW_LOOP void coverRow(Row& row, const float* alpha, std::size_t begin, std::size_t end) {
    if (row.cover.empty()) return;
    float* a = row.cover.data();
    for (std::size_t x = begin; x < end; ++x) a[x] += (1.0f - a[x]) * alpha[x];
}

// Writes a transparent row as interleaved RGBA bytes, straight alpha, at out.
void storeTransparentRow(const Row& row, std::uint8_t* out) {
    for (std::size_t x = 0; x < row.cover.size(); ++x) {
        const float a = row.cover[x];
        const std::uint8_t alpha = roundedByte(a * 255.0f);
        for (int k = 0; k < 3; ++k) out[x * 4 + k] = alpha == 0 ? 0 : roundedByte(row.channels[k][x] / a);
        out[x * 4 + 3] = alpha;
    }
}

// Writes the row's channels as interleaved RGB bytes at out.
NANO_ROW_LOOP void storeRow(Row& row, std::uint8_t* out) {
    const std::size_t n = row.channels[0].size();
    for (int k = 0; k < 3; ++k) {
        row.rounded[k].resize(n);
        for (std::size_t x = 0; x < n; ++x) row.rounded[k][x] = roundedByte(row.channels[k][x]);
    }
    for (std::size_t x = 0; x < n; ++x) {
        out[x * 3] = row.rounded[0][x];
        out[x * 3 + 1] = row.rounded[1][x];
        out[x * 3 + 2] = row.rounded[2][x];
    }
}

// Premultiplied ARGB words over an opaque ground as RGB bytes.
void opaqueBytes(const std::uint32_t* argb, std::size_t count, std::uint8_t* out) {
    for (std::size_t p = 0; p < count; ++p) {
        out[p * 3] = static_cast<std::uint8_t>(argb[p] >> 16);
        out[p * 3 + 1] = static_cast<std::uint8_t>(argb[p] >> 8);
        out[p * 3 + 2] = static_cast<std::uint8_t>(argb[p]);
    }
}

// Premultiplied ARGB words as RGBA bytes with straight alpha.
void unpremultiplied(const std::uint32_t* argb, std::size_t count, std::uint8_t* out) {
    for (std::size_t p = 0; p < count; ++p) {
        const unsigned alpha = argb[p] >> 24;
        for (int k = 0; k < 3; ++k) {
            const unsigned value = (argb[p] >> (16 - 8 * k)) & 0xFF;
            out[p * 4 + k] = static_cast<std::uint8_t>(alpha == 255 ? value
                                                       : alpha == 0 ? 0
                                                                    : (value * 255 + alpha / 2) / alpha);
        }
        out[p * 4 + 3] = static_cast<std::uint8_t>(alpha);
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define NANO_HAS_AVX2_BANDS 1
bool hasAvx2() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
#endif

NANO_ROW_LOOP float channelOf(Rgb colour, int k) { return k == 0 ? colour.r : k == 1 ? colour.g : colour.b; }

// The pixels [begin, end) of a row where a layer has coverage; it has none elsewhere.
struct Span {
    std::size_t begin, end;
};

// Puts colour over the row's span at each pixel's alpha.
NANO_ROW_LOOP void overRow(Row& row, Rgb colour, const float* alpha, Span span) {
    for (int k = 0; k < 3; ++k) {
        const float ink = channelOf(colour, k);
        float* c = row.channels[k].data();
        for (std::size_t x = span.begin; x < span.end; ++x) c[x] += (ink - c[x]) * alpha[x];
    }
    coverRow(row, alpha, span.begin, span.end);
}

// Puts a colour that varies along the row (colours[k][x]) over it.
NANO_ROW_LOOP void overRow(Row& row, const std::array<const float*, 3>& colours, const float* alpha, Span span) {
    for (int k = 0; k < 3; ++k) {
        const float* ink = colours[k];
        float* c = row.channels[k].data();
        for (std::size_t x = span.begin; x < span.end; ++x) c[x] += (ink[x] - c[x]) * alpha[x];
    }
    coverRow(row, alpha, span.begin, span.end);
}

// Cuts a layer's alpha out of the row over the span: what lies there shows less.
NANO_ROW_LOOP void cutRow(Row& row, const float* alpha, Span span) {
    for (int k = 0; k < 3; ++k) {
        float* c = row.channels[k].data();
        for (std::size_t x = span.begin; x < span.end; ++x) c[x] *= 1.0f - alpha[x];
    }
    float* a = row.cover.data();
    for (std::size_t x = span.begin; x < span.end; ++x) a[x] *= 1.0f - alpha[x];
}

// The coverage of n pixels from p, written to alpha over the span it returns.
NANO_ROW_LOOP Span coverageRow(const std::vector<float>& mask, std::size_t p, std::size_t n, float* alpha) {
    std::copy_n(&mask[p], n, alpha);
    return {0, n};
}

// The first and last covered pixels of a layer's row (zero is no coverage in
// either form of layer). Rows are mostly empty at their ends, so the bytes are
// skipped eight at a time.
// Whether the eight bytes at `at` are all `value`.
NANO_ROW_LOOP bool wordOf(const unsigned char* bytes, std::size_t at, unsigned char value) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    return word == value * std::uint64_t{0x0101010101010101};
}

// The first byte from `from` (before end) that is not `value`, or end; eight bytes at a time.
NANO_ROW_LOOP std::size_t skipped(const unsigned char* bytes, std::size_t from, std::size_t end, unsigned char value) {
    while (end - from >= 8 && wordOf(bytes, from, value)) from += 8;
    while (from < end && bytes[from] == value) ++from;
    return from;
}

template <typename Value>
NANO_ROW_LOOP Span coveredRun(const Value* row, std::size_t n) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(row);
    const std::size_t begin = skipped(bytes, 0, n * sizeof(Value), 0);
    std::size_t end = n * sizeof(Value);
    while (end - begin >= 8 && wordOf(bytes, end - 8, 0)) end -= 8;
    while (end > begin && bytes[end - 1] == 0) --end;
    return {begin / sizeof(Value), (end + sizeof(Value) - 1) / sizeof(Value)};
}

// Writes the alpha of row y of a layer's square, columns [begin, end) of it, to out.
template <typename DrawnLayer>
NANO_ROW_LOOP void alphaRun(const DrawnLayer& layer, std::size_t y, std::size_t begin, std::size_t end, float* out) {
    const std::size_t n = end > begin ? end - begin : 0;
    if (layer.coloured) {
        const std::uint32_t* argb = &layer.pixels[y * layer.size + begin];
        for (std::size_t x = 0; x < n; ++x) out[x] = static_cast<float>(argb[x] >> 24) / 255.0f;
    } else {
        const std::uint8_t* coverage = &layer.coverage[y * layer.stride + begin];
        for (std::size_t x = 0; x < n; ++x) out[x] = static_cast<float>(coverage[x]) / 255.0f;
    }
}

// The covered run of row y of a layer's square.
template <typename DrawnLayer>
NANO_ROW_LOOP Span coveredRunOf(const DrawnLayer& layer, std::size_t y) {
    return layer.coloured ? coveredRun(&layer.pixels[y * layer.size], layer.size)
                          : coveredRun(&layer.coverage[y * layer.stride], layer.size);
}

template <typename DrawnLayer>
NANO_ROW_LOOP Span coverageRow(const DrawnLayer& layer, std::size_t p, std::size_t n, float* alpha) {
    const std::size_t y = p / n, top = static_cast<std::size_t>(layer.top);
    if (y < top || y >= top + layer.size) return {0, 0};
    const Span run = coveredRunOf(layer, y - top);
    alphaRun(layer, y - top, run.begin, run.end, alpha + layer.left + run.begin);
    return {layer.left + run.begin, layer.left + run.end};
}

// The pixels of row y a mask covers fully: the first run of them in a drawn
// layer (none is {0, 0}); none in the sampling space's masks, which are composed whole.
NANO_ROW_LOOP Span opaqueRun(const std::vector<float>&, int) { return {0, 0}; }

template <typename DrawnLayer>
NANO_ROW_LOOP Span opaqueRun(const DrawnLayer& layer, int y) {
    if (layer.coloured || y < layer.top || y >= layer.top + layer.size) return {0, 0};
    const std::uint8_t* coverage = &layer.coverage[std::size_t(y - layer.top) * layer.stride];
    const auto size = static_cast<std::size_t>(layer.size);
    const std::size_t begin = std::find(coverage, coverage + size, 0xFF) - coverage;
    if (begin == size) return {0, 0};
    return {layer.left + begin, layer.left + skipped(coverage, begin, size, 0xFF)};
}

// Puts a symbol's layer over the row at pixel p: a mask symbol in ink, a
// colour symbol in its own colours (premultiplied, so nothing where it has no alpha).
template <typename Plane>
NANO_ROW_LOOP void overSymbolRow(Row& row, const Plane& plane, std::size_t p, Rgb ink, float* alpha) {
    const Span span = coverageRow(plane.alpha, p, row.channels[0].size(), alpha);
    if (plane.colour.empty()) {
        overRow(row, ink, alpha, span);
        return;
    }
    for (int k = 0; k < 3; ++k) {
        float* c = row.channels[k].data();
        for (std::size_t x = span.begin; x < span.end; ++x)
            c[x] = plane.colour[(p + x) * 3 + k] + c[x] * (1.0f - alpha[x]);
    }
    coverRow(row, alpha, span.begin, span.end);
}

template <typename DrawnLayer>
NANO_ROW_LOOP void overDrawnSymbolRow(Row& row, const DrawnLayer& layer, std::size_t p, Rgb ink, float* alpha) {
    const Span span = coverageRow(layer, p, row.channels[0].size(), alpha);
    if (span.begin == span.end) return;
    if (!layer.coloured) {
        overRow(row, ink, alpha, span);
        return;
    }
    const std::size_t y = p / row.channels[0].size();
    const std::uint32_t* argb = &layer.pixels[(y - layer.top) * layer.size];
    const auto left = static_cast<std::size_t>(layer.left);
    for (int k = 0; k < 3; ++k) {
        float* c = row.channels[k].data();
        const int shift = 16 - 8 * k;
        for (std::size_t x = span.begin; x < span.end; ++x)
            c[x] = static_cast<float>((argb[x - left] >> shift) & 0xFF) + c[x] * (1.0f - alpha[x]);
    }
    coverRow(row, alpha, span.begin, span.end);
}

// Where a layer has coverage.
template <typename DrawnLayer>
PixelRect inkOf(const DrawnLayer& layer) {
    PixelRect ink;
    for (int y = 0; y < layer.size; ++y) {
        const Span run = coveredRunOf(layer, y);
        ink = united(ink, {layer.left + int(run.begin), layer.top + y, layer.left + int(run.end), layer.top + y + 1});
    }
    return ink;
}

// The layer's alpha on region, zero where the layer has none.
template <typename DrawnLayer>
void alphaOf(const DrawnLayer& layer, const PixelRect& region, BoxedCoverage& alpha, const PartRunner& runner) {
    alpha.box = region;
    alpha.values.resize(std::size_t(region.width()) * region.height());
    const int left = std::max(region.left, layer.left);
    const int right = std::max(left, std::min(region.right, layer.left + layer.size));
    runner.forEach(region.top, region.bottom, [&](int y) {
        float* row = alpha.row(y);
        const bool drawn = y >= layer.top && y < layer.top + layer.size;
        const int from = drawn ? left : region.right, to = drawn ? right : region.right;
        std::fill(row, row + (from - region.left), 0.0f);
        if (drawn) alphaRun(layer, y - layer.top, left - layer.left, right - layer.left, row + (left - region.left));
        std::fill(row + (to - region.left), row + region.width(), 0.0f);
    });
}

// Puts a layer on the whole pixels around a square of the picture, with a pixel to spare.
template <typename DrawnLayer>
void placeAround(DrawnLayer& layer, double left, double top, double size, int side) {
    layer.size = std::min(side, static_cast<int>(std::ceil(size)) + 3);
    layer.left = std::clamp(static_cast<int>(std::floor(left)) - 1, 0, side - layer.size);
    layer.top = std::clamp(static_cast<int>(std::floor(top)) - 1, 0, side - layer.size);
}

}  // namespace

Composer::Composer(const PartsModel& model, WorkerPool* pool)
    : model_(model), pool_(pool), latentSide_(static_cast<int>(model.latentSide())),
      side_(std::min(static_cast<int>(model.pictureSide()),
                     std::max(latentSide_ * kLayerSidePerLatentSide, 2 * kMostSmallSide))) {}

Composer::Plane Composer::drawSymbol(std::uint32_t symbol, const PixelBox& box, bool onGrid, int side) const {
    const SymbolView view = model_.drawnSymbol(symbol);
    auto picture = renderSvg(svgStart(side) + symbolElement(view, box, onGrid, kBlack) + kSvgEnd, side, side);
    if (!picture) throw std::runtime_error("symbol " + std::string(view.name) + " does not draw");
    Plane plane{std::move(picture->alpha), {}};
    if (view.kind == SymbolKind::Colour) plane.colour = std::move(picture->colour);
    return plane;
}

Composer::SymbolLayers Composer::drawMainSymbol(std::uint32_t symbol, const PixelBox& box, bool onGrid,
                                                int side) const {
    SymbolLayers layers{drawSymbol(symbol, box, onGrid, side), {}, {}};
    layers.softShadow = BoxedCoverage::whole(softShadowOf(layers.symbol.alpha, side), side);
    layers.longShadow = BoxedCoverage::whole(longShadowOf(layers.symbol.alpha, side), side);
    return layers;
}

std::vector<float> Composer::downsampled(const std::vector<float>& values, int channels) const {
    const int factor = side_ / latentSide_;
    const float area = 1.0f / float(factor * factor);
    std::vector<float> out(std::size_t(latentSide_) * latentSide_ * channels, 0.0f);
    for (int y = 0; y < side_; ++y)
        for (int x = 0; x < side_; ++x)
            for (int c = 0; c < channels; ++c)
                out[(std::size_t(y / factor) * latentSide_ + x / factor) * channels + c] +=
                    values[(std::size_t(y) * side_ + x) * channels + c] * area;
    return out;
}

const std::vector<float>& Composer::latentMask(LatentMask mask, TileShape shape, const CompositionLayout& layout) {
    const auto key = std::make_pair(mask, shape);
    if (const auto found = latentMasks_.find(key); found != latentMasks_.end()) return found->second;
    const std::string element = mask == LatentMask::Tile   ? pathElement(tilePath(shape, layout.tile))
                                : mask == LatentMask::Ring ? circleElement(*layout.ring)
                                                           : circleElement(*layout.disc);
    return latentMasks_.emplace(key, downsampled(drawAlpha(element, side_), 1)).first->second;
}

const Composer::SymbolLayers& Composer::latentSymbol(std::uint32_t symbol, const PixelBox& box, bool main) {
    const LayerKey key{symbol, std::lround(box.left * 16), std::lround(box.size * 16), main};
    if (const auto found = latentSymbols_.find(key); found != latentSymbols_.end()) return found->second;
    SymbolLayers full;
    if (main)
        full = drawMainSymbol(symbol, box, false, side_);
    else
        full.symbol = drawSymbol(symbol, box, false, side_);
    SymbolLayers small;
    small.symbol.alpha = downsampled(full.symbol.alpha, 1);
    if (!full.symbol.colour.empty()) small.symbol.colour = downsampled(full.symbol.colour, 3);
    if (main) {
        small.softShadow = BoxedCoverage::whole(downsampled(full.softShadow.values, 1), latentSide_);
        small.longShadow = BoxedCoverage::whole(downsampled(full.longShadow.values, 1), latentSide_);
    }
    return latentSymbols_.emplace(key, std::move(small)).first->second;
}

bool Composer::drawsDisc(const Composition& drawn, const CompositionLayout& layout) const {
    if (!layout.disc) return false;
    if (drawn.arrangement == Arrangement::Badge) return true;
    const SymbolView main = model_.symbol(drawn.symbol);
    return main.kind == SymbolKind::Mask && !main.outline;
}

Rgb Composer::badgeInk(const Composition& drawn, const PixelBox& box, int side) const {
    const SymbolView main = model_.symbol(drawn.symbol);
    const bool filledGlyph = main.kind == SymbolKind::Mask && !main.outline;
    const double diagonal = (box.left + box.top + box.size) / (2.0 * side);
    return secondSymbolInk(drawn, coloursOf(drawn, model_.background()), filledGlyph, diagonal);
}

template <typename LayerSet, typename Store>
NANO_ROW_LOOP void Composer::compose(const Composition& composition, const LayerSet& layers, int firstRow, int endRow,
                       const Store& store) const {
    const int side = layers.side;
    const CompositionColours colours = coloursOf(composition, model_.background());
    const Rgb background = backgroundColour(model_.background());
    // The tile's colour depends on x + y alone; without a tile, the ring takes the background's.
    std::array<std::vector<float>, 3> diagonalColours;
    for (int k = 0; k < 3; ++k) diagonalColours[k].resize(2 * side - 1);
    for (int diagonal = 0; diagonal < 2 * side - 1; ++diagonal) {
        const Rgb colour = layers.tile ? mix(colours.tileTopLeft, colours.tileBottomRight,
                                             (diagonal + 1.0f) / (2.0f * side))
                                       : background;
        for (int k = 0; k < 3; ++k) diagonalColours[k][diagonal] = channelOf(colour, k);
    }
    const auto overSymbol = [](Row& row, const auto& plane, std::size_t p, Rgb ink, float* alpha) {
        if constexpr (std::is_same_v<std::decay_t<decltype(plane)>, Plane>)
            overSymbolRow(row, plane, p, ink, alpha);
        else
            overDrawnSymbolRow(row, plane, p, ink, alpha);
    };

    Row row(side, layers.transparent);
    // A transparent picture starts from nothing, premultiplied.
    const Rgb ground = layers.transparent ? kBlack : background;
    std::vector<float> alpha(side), clip(side);
    for (int y = firstRow; y < endRow; ++y) {
        const std::size_t p = std::size_t(y) * side;
        const std::array<const float*, 3> tileColours{&diagonalColours[0][y], &diagonalColours[1][y],
                                                      &diagonalColours[2][y]};
        // Where the tile covers the row fully, the row is the tile's colours alone.
        const Span opaque = layers.tile ? opaqueRun(*layers.tile, y) : Span{0, 0};
        for (int k = 0; k < 3; ++k) {
            float* c = row.channels[k].data();
            std::fill(c, c + opaque.begin, channelOf(ground, k));
            std::copy(tileColours[k] + opaque.begin, tileColours[k] + opaque.end, c + opaque.begin);
            std::fill(c + opaque.end, c + side, channelOf(ground, k));
        }
        if (layers.transparent) {
            std::fill(row.cover.begin(), row.cover.end(), 0.0f);
            std::fill(row.cover.begin() + opaque.begin, row.cover.begin() + opaque.end, 1.0f);
        }
        Span tileSpan{0, 0};
        if (layers.tile) {
            tileSpan = coverageRow(*layers.tile, p, side, clip.data());
            if (opaque.begin == opaque.end) {
                overRow(row, tileColours, clip.data(), tileSpan);
            } else {
                overRow(row, tileColours, clip.data(), {tileSpan.begin, opaque.begin});
                overRow(row, tileColours, clip.data(), {opaque.end, tileSpan.end});
            }
        }
        // A shadow stays inside the tile, or inside the rounded square a tile would fill.
        if (layers.shadow && y >= layers.shadow->box.top && y < layers.shadow->box.bottom) {
            const PixelRect& box = layers.shadow->box;
            const Span clipped =
                layers.shadowClip == layers.tile ? tileSpan : coverageRow(*layers.shadowClip, p, side, clip.data());
            const Span span{std::max(clipped.begin, std::size_t(box.left)), std::min(clipped.end, std::size_t(box.right))};
            const float* shadow = layers.shadow->row(y);
            for (std::size_t x = span.begin; x < span.end; ++x)
                alpha[x] = layers.shadowOpacity * shadow[x - box.left] * clip[x];
            overRow(row, kBlack, alpha.data(), span);
        }
        if (layers.outline)
            overRow(row, layers.outlineColour, alpha.data(), coverageRow(*layers.outline, p, side, alpha.data()));
        overSymbol(row, *layers.main, p, colours.glyph, alpha.data());
        if (layers.ring) {
            const Span ring = coverageRow(*layers.ring, p, side, alpha.data());
            if (layers.ringCuts)
                cutRow(row, alpha.data(), ring);
            else
                overRow(row, tileColours, alpha.data(), ring);
        }
        if (layers.disc) overRow(row, layers.discInk, alpha.data(), coverageRow(*layers.disc, p, side, alpha.data()));
        if (layers.gap) {
            const Span gap = coverageRow(*layers.gap, p, side, alpha.data());
            if (layers.ringCuts)
                cutRow(row, alpha.data(), gap);
            else
                overRow(row, tileColours, alpha.data(), gap);
        }
        if (layers.badge) overSymbol(row, *layers.badge, p, layers.badgeInk, alpha.data());
        store(p, row);
    }
}

void Composer::drawLayer(const std::string& elements, int side, DrawnLayer& layer) const {
    layer.left = layer.top = 0;
    layer.size = side;
    drawLayerSquare(elements, side, layer);
}

void Composer::drawLayerSquare(const std::string& elements, int side, DrawnLayer& layer) const {
    const std::string document = svgStart(side) + elements + kSvgEnd;
    layer.stride = coverageStride(layer.size);
    if (!(layer.coloured
              ? renderSvgSquare(document, side, layer.left, layer.top, layer.size, layer.pixels)
              : renderSvgSquareCoverage(document, side, layer.left, layer.top, layer.size, layer.coverage)))
        throw std::runtime_error("a part of the composition does not draw");
}

void Composer::inParts(int side, int parts, const std::function<void(int)>& part) {
    // The pool runs at most its size of parts at once; without it the parts run in turn.
    if (pool_ && side * side >= kLeastPooledPixels && pool_->size() >= parts)
        pool_->run(parts, part);
    else
        for (int i = 0; i < parts; ++i) part(i);
}

Composer::PictureLayers Composer::drawPicture(const Composition& drawn, const CompositionLayout& layout, int side,
                                              const PictureParts& parts, std::vector<std::uint8_t>& bytes,
                                              std::size_t byteCount) {
    const bool tiled = parts.tile && drawn.shape != TileShape::None;
    const bool shadowed = parts.shadow && drawn.treatment != Treatment::Plain;
    const bool soft = drawn.treatment == Treatment::SoftShadow;
    const SymbolView main = model_.drawnSymbol(drawn.symbol);
    // The badge's ring, disc and symbol lie in the square around the ring.
    const auto placeOnBadge = [&](DrawnLayer& layer) {
        const PixelCircle& ring = *layout.ring;
        placeAround(layer, ring.x - ring.radius, ring.y - ring.radius, 2 * ring.radius, side);
    };
    const auto outline =
        parts.outline ? symbolOutline(drawn, main, coloursOf(drawn, model_.background()), side) : std::nullopt;
    const auto drawMain = [&] {
        const SmallGlyph glyph = smallGlyph(main, layout, side);
        // A symbol's ink lies well inside its box (see ModelFormat.h); its square keeps a margin beyond that.
        const double margin = glyph.box.size * kSymbolSquareMargin;
        placeAround(drawings_.main, glyph.box.left - margin, glyph.box.top - margin, glyph.box.size + 2 * margin, side);
        drawings_.main.coloured = main.kind == SymbolKind::Colour;
        drawLayerSquare(symbolElement(main, glyph.box, layout.mainOnGrid, kBlack, glyph.lineWeight), side,
                        drawings_.main);
    };
    const auto drawTileAndBadge = [&] {
        // The picture's bytes are cleared here, beside the main symbol's drawing.
        bytes.resize(byteCount);
        if (tiled) drawLayer(pathElement(tilePath(drawn.shape, layout.tile)), side, drawings_.tile);
        if (shadowed && !tiled)
            drawLayer(parts.shadowClip ? circleElement(*parts.shadowClip)
                                       : pathElement(tilePath(TileShape::RoundedSquare, layout.tile)),
                      side, drawings_.shadowClip);
        if (layout.ring) {
            placeOnBadge(drawings_.ring);
            drawLayerSquare(circleElement(*layout.ring), side, drawings_.ring);
        }
        if (drawsDisc(drawn, layout)) {
            const PixelCircle& disc = *layout.disc;
            if (layout.ring)
                placeOnBadge(drawings_.disc);
            else
                placeAround(drawings_.disc, disc.x - disc.radius, disc.y - disc.radius, 2 * disc.radius, side);
            drawLayerSquare(circleElement(disc), side, drawings_.disc);
        }
        if (layout.badge) {
            const SymbolView badge = model_.drawnSymbol(drawn.badge);
            if (layout.ring) {
                placeOnBadge(drawings_.badge);
            } else {
                const PixelBox& box = *layout.badge;
                const double margin = box.size * kSymbolSquareMargin + layout.gap;
                placeAround(drawings_.badge, box.left - margin, box.top - margin, box.size + 2 * margin, side);
            }
            drawings_.badge.coloured = badge.kind == SymbolKind::Colour;
            drawLayerSquare(symbolElement(badge, *layout.badge, false, kBlack), side, drawings_.badge);
        }
    };
    inParts(side, 2, [&](int part) { part == 0 ? drawMain() : drawTileAndBadge(); });
    // The main symbol's shadow or outline, made across the pool.
    const bool pooled = pool_ && side * side >= kLeastPooledPixels;
    const PartRunner runner{pooled ? pool_->size() : 1,
                            [&](int count, const std::function<void(int)>& part) { inParts(side, count, part); }};
    if (outline) {
        alphaOf(drawings_.main, {0, 0, side, side}, drawings_.mainAlpha, runner);
        drawings_.outline = outlineOf(drawings_.mainAlpha.values, side, outline->width);
    }
    if (layout.gap > 0) {
        alphaOf(drawings_.badge, {0, 0, side, side}, drawings_.badgeAlpha, runner);
        drawings_.gap = spreadByDistance(drawings_.badgeAlpha.values, side, layout.gap);
    }
    if (shadowed) {
        alphaOf(drawings_.main, inkOf(drawings_.main), drawings_.mainAlpha, runner);
        if (soft)
            softShadowOf(drawings_.mainAlpha, side, drawings_.shadowBuffers, drawings_.shadow, runner);
        else
            longShadowOf(drawings_.mainAlpha, side, drawings_.shadow, runner);
    }

    PictureLayers layers;
    layers.side = side;
    if (tiled) layers.tile = &drawings_.tile;
    layers.main = &drawings_.main;
    if (shadowed) {
        layers.shadowClip = tiled ? &drawings_.tile : &drawings_.shadowClip;
        layers.shadow = &drawings_.shadow;
        layers.shadowOpacity = soft ? kSoftShadowOpacity : kLongShadowOpacity;
    }
    if (outline) {
        layers.outline = &drawings_.outline;
        layers.outlineColour = outline->colour;
    }
    if (layout.ring) layers.ring = &drawings_.ring;
    if (parts.disc && drawsDisc(drawn, layout)) {
        layers.disc = &drawings_.disc;
        layers.discInk = drawn.arrangement == Arrangement::Badge ? coloursOf(drawn, model_.background()).disc
                                                                  : coloursOf(drawn, model_.background()).glyph;
    }
    if (layout.gap > 0) layers.gap = &drawings_.gap;
    if (layout.badge) {
        layers.badge = &drawings_.badge;
        layers.badgeInk = badgeInk(drawn, *layout.badge, side);
    }
    return layers;
}

std::vector<std::uint8_t> Composer::composeDesigned(const std::string& document, int side, bool transparent) {
    // A large picture is drawn in bands across the pool, each thread drawing
    // its band from the document parsed once on that thread (a parsed document
    // is not drawn from two threads at once).
    const int bands = pool_ && side * side >= kLeastPooledPixels ? pool_->size() : 1;
    const int channels = transparent ? 4 : 3;
    std::vector<std::uint8_t> bytes(std::size_t(side) * side * channels);
    designedBands_.resize(std::max<std::size_t>(designedBands_.size(), bands));
    std::atomic<bool> drawn{true};
    inParts(side, bands, [&](int band) {
        const int top = side * band / bands, rows = side * (band + 1) / bands - top;
        std::vector<std::uint32_t>& pixels = designedBands_[band];
        const ParsedSvg parsed(document);
        if (!parsed || !parsed.drawBand(side, top, rows, pixels)) {
            drawn = false;
            return;
        }
        const std::size_t count = std::size_t(side) * rows;
        std::uint8_t* out = &bytes[std::size_t(top) * side * channels];
        if (transparent)
            unpremultiplied(pixels.data(), count, out);
        else
            opaqueBytes(pixels.data(), count, out);
    });
    if (!drawn) throw std::runtime_error("a part of the composition does not draw");
    return bytes;
}

std::vector<std::uint8_t> Composer::composePicture(const Composition& composition, int side) {
    const Composition drawn = drawnComposition(composition, side, model_);
    const CompositionLayout layout = layoutOf(drawn, side, model_.symbol(drawn.symbol).onGrid);
    if (drawn.design != DesignStyle::None) return composeDesigned(designedSvg(drawn, model_, side, layout), side, false);
    std::vector<std::uint8_t> bytes;
    const PictureLayers layers = drawPicture(drawn, layout, side, {}, bytes, std::size_t(side) * side * 3);
    const int bands = pool_ && side * side >= kLeastPooledPixels ? pool_->size() : 1;
    inParts(side, bands, [&](int part) {
        composeBand(drawn, layers, side * part / bands, side * (part + 1) / bands, bytes.data());
    });
    return bytes;
}

std::vector<std::uint8_t> Composer::composeLayer(const Composition& composition, int side, PictureLayer layer) {
    const Composition drawn = drawnComposition(composition, side, model_);
    const CompositionLayout layout = layoutOf(drawn, side, model_.symbol(drawn.symbol).onGrid);
    const std::size_t pixels = std::size_t(side) * side;
    std::vector<std::uint8_t> bytes;
    if (layer == PictureLayer::Background) {
        // The tile's colours depend on x + y alone, as compose paints them.
        const auto [topLeft, bottomRight] = tileEnds(drawn, model_.background());
        const bool tiled = drawn.shape != TileShape::None;
        const Rgb background = backgroundColour(model_.background());
        bytes.resize(pixels * 4);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const Rgb colour = tiled ? mix(topLeft, bottomRight,
                                               (x + y + 1.0f) / (2.0f * side))
                                         : background;
                std::uint8_t* out = &bytes[(std::size_t(y) * side + x) * 4];
                for (int k = 0; k < 3; ++k) out[k] = roundedByte(channelOf(colour, k));
                out[3] = 0xFF;
            }
        return bytes;
    }
    if (drawn.design != DesignStyle::None) {
        std::vector<std::uint8_t> designed =
            layer == PictureLayer::Icon
                ? composeDesigned(designedSvg(drawn, model_, side, layout, {false, true, false}), side, true)
                : composeDesigned(designedSvg(drawn, model_, side, foregroundLayout(layout, side),
                                              {false, false, layer == PictureLayer::Monochrome}),
                                  side, true);
        if (layer == PictureLayer::Monochrome)
            for (std::size_t p = 0; p < pixels; ++p) std::fill_n(&designed[p * 4], 3, std::uint8_t{0xFF});
        return designed;
    }
    PictureParts parts;
    CompositionLayout placed = layout;
    Composition shown = drawn;
    if (layer != PictureLayer::Icon) {
        placed = foregroundLayout(layout, side);
        parts.tile = false;
        parts.shadowClip = safeCircle(side);
        // A long shadow would end on the safe circle inside the platform's mask.
        if (shown.treatment == Treatment::LongShadow) shown.treatment = Treatment::SoftShadow;
    }
    if (layer == PictureLayer::Monochrome) parts.shadow = parts.outline = parts.disc = false;
    PictureLayers layers = drawPicture(shown, placed, side, parts, bytes, pixels * 4);
    layers.transparent = true;
    layers.ringCuts = !layers.tile;
    const int bands = pool_ && side * side >= kLeastPooledPixels ? pool_->size() : 1;
    std::uint8_t* out = bytes.data();
    inParts(side, bands, [&](int part) {
        compose(shown, layers, side * part / bands, side * (part + 1) / bands,
                [out](std::size_t p, Row& row) { storeTransparentRow(row, &out[p * 4]); });
    });
    if (layer == PictureLayer::Monochrome)
        for (std::size_t p = 0; p < pixels; ++p) std::fill_n(&bytes[p * 4], 3, std::uint8_t{0xFF});
    return bytes;
}

void Composer::composeBand(const Composition& composition, const PictureLayers& layers, int firstRow, int endRow,
                           std::uint8_t* bytes) const {
#ifdef NANO_HAS_AVX2_BANDS
    if (hasAvx2()) return composeBandAvx2(composition, layers, firstRow, endRow, bytes);
#endif
    compose(composition, layers, firstRow, endRow, [bytes](std::size_t p, Row& row) { storeRow(row, &bytes[p * 3]); });
}

#ifdef NANO_HAS_AVX2_BANDS
// Without fused multiply-adds, so every value is rounded as in the portable build.
[[gnu::target("avx2")]] void Composer::composeBandAvx2(const Composition& composition, const PictureLayers& layers,
                                                      int firstRow, int endRow, std::uint8_t* bytes) const {
    compose(composition, layers, firstRow, endRow, [bytes](std::size_t p, Row& row) { storeRow(row, &bytes[p * 3]); });
}
#endif

void Composer::composeLatent(const Composition& composition, float* latent) {
    // Bounds the memory kept; the two symbols looked up next stay valid.
    constexpr std::size_t kMostKept = 4096;
    if (latentSymbols_.size() >= kMostKept) latentSymbols_.clear();
    // A designer style is left out: the candidates of a seed share it.
    Composition undesigned = composition;
    undesigned.design = DesignStyle::None;
    const Composition drawn = drawnComposition(undesigned, side_, model_);
    const CompositionLayout layout = layoutOf(drawn, side_, false);
    const bool tiled = drawn.shape != TileShape::None;
    Layers layers;
    layers.side = latentSide_;
    if (tiled) layers.tile = &latentMask(LatentMask::Tile, drawn.shape, layout);
    const SymbolLayers& main = latentSymbol(drawn.symbol, layout.main, true);
    layers.main = &main.symbol;
    if (drawn.treatment != Treatment::Plain) {
        layers.shadowClip = &latentMask(LatentMask::Tile, tiled ? drawn.shape : TileShape::RoundedSquare, layout);
        layers.shadow = drawn.treatment == Treatment::SoftShadow ? &main.softShadow : &main.longShadow;
        layers.shadowOpacity = drawn.treatment == Treatment::SoftShadow ? kSoftShadowOpacity : kLongShadowOpacity;
    }
    if (layout.ring) {
        layers.ring = &latentMask(LatentMask::Ring, drawn.shape, layout);
        layers.disc = &latentMask(LatentMask::Disc, drawn.shape, layout);
        layers.discInk = coloursOf(drawn, model_.background()).disc;
    }
    if (layout.badge) {
        layers.badge = &latentSymbol(drawn.badge, *layout.badge, false).symbol;
        layers.badgeInk = badgeInk(drawn, *layout.badge, side_);
    }
    compose(drawn, layers, 0, latentSide_, [latent](std::size_t p, Row& row) {
        for (int k = 0; k < 3; ++k)
            for (std::size_t x = 0; x < row.channels[k].size(); ++x)
                latent[(p + x) * 3 + k] = static_cast<float>(byteToLatent(row.channels[k][x]));
    });
}

}  // namespace nano
