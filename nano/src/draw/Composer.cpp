#include "draw/Composer.h"

#include "compose/CompositionColours.h"
#include "diffusion/LatentEncoder.h"
#include "draw/Layers.h"
#include "draw/SvgDrawing.h"
#include "draw/SvgRenderer.h"
#include "draw/SvgText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <type_traits>

namespace nano {

namespace {

constexpr Rgb kBlack{0, 0, 0};

// Pictures of at least this many pixels are composed across the pool.
constexpr int kLeastPooledPixels = 256 * 256;

// byte / 255 for every byte.
const std::array<float, 256> kByteFractions = [] {
    std::array<float, 256> fractions{};
    for (int i = 0; i < 256; ++i) fractions[i] = static_cast<float>(i) / 255.0f;
    return fractions;
}();

void over(float c[3], Rgb colour, float alpha) {
    c[0] += (colour.r - c[0]) * alpha;
    c[1] += (colour.g - c[1]) * alpha;
    c[2] += (colour.b - c[2]) * alpha;
}

float coverage(const std::vector<float>& mask, std::size_t p) { return mask[p]; }

template <typename DrawnLayer>
float coverage(const DrawnLayer& layer, std::size_t p) {
    return kByteFractions[layer.pixels[p] >> 24];
}

// Puts a symbol's layer over c: a mask symbol in ink, a colour symbol in its own colours.
template <typename Plane>
void overSymbol(float c[3], const Plane& plane, std::size_t p, Rgb ink) {
    if (plane.colour.empty()) {
        over(c, ink, plane.alpha[p]);
        return;
    }
    for (int k = 0; k < 3; ++k) c[k] = plane.colour[p * 3 + k] + c[k] * (1.0f - plane.alpha[p]);
}

template <typename DrawnLayer>
void overDrawnSymbol(float c[3], const DrawnLayer& layer, std::size_t p, Rgb ink) {
    const std::uint32_t argb = layer.pixels[p];
    const float alpha = kByteFractions[argb >> 24];
    if (!layer.coloured) {
        over(c, ink, alpha);
        return;
    }
    for (int k = 0; k < 3; ++k)
        c[k] = static_cast<float>((argb >> (16 - 8 * k)) & 0xFF) + c[k] * (1.0f - alpha);
}

void alphaOf(const std::vector<std::uint32_t>& pixels, std::vector<float>& alpha) {
    alpha.resize(pixels.size());
    for (std::size_t p = 0; p < pixels.size(); ++p) alpha[p] = kByteFractions[pixels[p] >> 24];
}

}  // namespace

Composer::Composer(const PartsModel& model, WorkerPool* pool)
    : model_(model), pool_(pool), latentSide_(static_cast<int>(model.latentSide())),
      side_(std::min(static_cast<int>(model.pictureSide()),
                     std::max(latentSide_ * kLayerSidePerLatentSide, 2 * kMostSmallSide))) {}

Composer::Plane Composer::drawSymbol(std::uint32_t symbol, const PixelBox& box, bool onGrid, int side) const {
    const SymbolView view = model_.symbol(symbol);
    auto picture = renderSvg(svgStart(side) + symbolElement(view, box, onGrid, kBlack) + kSvgEnd, side, side);
    if (!picture) throw std::runtime_error("symbol " + std::string(view.name) + " does not draw");
    Plane plane{std::move(picture->alpha), {}};
    if (view.kind == SymbolKind::Colour) plane.colour = std::move(picture->colour);
    return plane;
}

Composer::SymbolLayers Composer::drawMainSymbol(std::uint32_t symbol, const PixelBox& box, bool onGrid,
                                                int side) const {
    SymbolLayers layers{drawSymbol(symbol, box, onGrid, side), {}, {}};
    layers.softShadow = softShadowOf(layers.symbol.alpha, side);
    layers.longShadow = longShadowOf(layers.symbol.alpha, side);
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
        small.softShadow = downsampled(full.softShadow, 1);
        small.longShadow = downsampled(full.longShadow, 1);
    }
    return latentSymbols_.emplace(key, std::move(small)).first->second;
}

template <typename LayerSet, typename Store>
void Composer::compose(const Composition& composition, const LayerSet& layers, int firstRow, int endRow,
                       const Store& store) const {
    const int side = layers.side;
    const CompositionColours colours = coloursOf(composition, model_.background());
    const Rgb background = backgroundColour(model_.background());
    // The tile's colour depends on x + y alone.
    std::vector<Rgb> tileColours(layers.tile ? 2 * side - 1 : 0);
    for (int diagonal = 0; diagonal < int(tileColours.size()); ++diagonal)
        tileColours[diagonal] =
            mix(colours.tileTopLeft, colours.tileBottomRight, (diagonal + 1.0f) / (2.0f * side));
    const auto symbol = [](float c[3], const auto& plane, std::size_t p, Rgb ink) {
        if constexpr (std::is_same_v<std::decay_t<decltype(plane)>, Plane>)
            overSymbol(c, plane, p, ink);
        else
            overDrawnSymbol(c, plane, p, ink);
    };

    for (int y = firstRow; y < endRow; ++y)
        for (int x = 0; x < side; ++x) {
            const std::size_t p = std::size_t(y) * side + x;
            float c[3] = {background.r, background.g, background.b};
            const Rgb tileColour = layers.tile ? tileColours[x + y] : background;
            if (layers.tile) over(c, tileColour, coverage(*layers.tile, p));
            // A shadow stays inside the tile, or inside the rounded square a tile would fill.
            if (layers.shadow)
                over(c, kBlack, layers.shadowOpacity * (*layers.shadow)[p] * coverage(*layers.shadowClip, p));
            symbol(c, *layers.main, p, colours.glyph);
            if (layers.badge) {
                over(c, tileColour, coverage(*layers.ring, p));
                over(c, colours.disc, coverage(*layers.disc, p));
                symbol(c, *layers.badge, p, colours.badgeGlyph);
            }
            store(p, c);
        }
}

void Composer::drawLayer(const std::string& elements, int side, DrawnLayer& layer) const {
    if (!renderSvgPixels(svgStart(side) + elements + kSvgEnd, side, side, layer.pixels))
        throw std::runtime_error("a part of the composition does not draw");
}

std::vector<std::uint8_t> Composer::composePicture(const Composition& composition, int side) {
    const Composition drawn = drawnComposition(composition, side, model_.symbol(composition.symbol).kind);
    const CompositionLayout layout = layoutOf(drawn, side, model_.symbol(drawn.symbol).onGrid);
    const bool tiled = drawn.shape != TileShape::None;
    PictureLayers layers;
    layers.side = side;
    if (tiled) {
        drawLayer(pathElement(tilePath(drawn.shape, layout.tile)), side, drawings_.tile);
        layers.tile = &drawings_.tile;
    }
    const SymbolView main = model_.symbol(drawn.symbol);
    drawLayer(symbolElement(main, layout.main, layout.mainOnGrid, kBlack), side, drawings_.main);
    drawings_.main.coloured = main.kind == SymbolKind::Colour;
    layers.main = &drawings_.main;
    if (drawn.treatment != Treatment::Plain) {
        alphaOf(drawings_.main.pixels, drawings_.mainAlpha);
        const bool soft = drawn.treatment == Treatment::SoftShadow;
        if (soft)
            softShadowOf(drawings_.mainAlpha, side, drawings_.shadowBuffers, drawings_.shadow);
        else
            longShadowOf(drawings_.mainAlpha, side, drawings_.shadow);
        if (!tiled) drawLayer(pathElement(tilePath(TileShape::RoundedSquare, layout.tile)), side, drawings_.shadowClip);
        layers.shadowClip = tiled ? &drawings_.tile : &drawings_.shadowClip;
        layers.shadow = &drawings_.shadow;
        layers.shadowOpacity = soft ? kSoftShadowOpacity : kLongShadowOpacity;
    }
    if (layout.badge) {
        drawLayer(circleElement(*layout.ring), side, drawings_.ring);
        drawLayer(circleElement(*layout.disc), side, drawings_.disc);
        const SymbolView badge = model_.symbol(drawn.badge);
        drawLayer(symbolElement(badge, *layout.badge, false, kBlack), side, drawings_.badge);
        drawings_.badge.coloured = badge.kind == SymbolKind::Colour;
        layers.ring = &drawings_.ring;
        layers.disc = &drawings_.disc;
        layers.badge = &drawings_.badge;
    }
    std::vector<std::uint8_t> bytes(std::size_t(side) * side * 3);
    const auto store = [&bytes](std::size_t p, const float c[3]) {
        for (int k = 0; k < 3; ++k) bytes[p * 3 + k] = static_cast<std::uint8_t>(std::clamp(c[k], 0.0f, 255.0f) + 0.5f);
    };
    const int bands = pool_ && side * side >= kLeastPooledPixels ? pool_->size() : 1;
    const auto band = [&](int part) { compose(drawn, layers, side * part / bands, side * (part + 1) / bands, store); };
    if (bands > 1)
        pool_->run(bands, band);
    else
        band(0);
    return bytes;
}

void Composer::composeLatent(const Composition& composition, float* latent) {
    // Bounds the memory kept; the two symbols looked up next stay valid.
    constexpr std::size_t kMostKept = 4096;
    if (latentSymbols_.size() >= kMostKept) latentSymbols_.clear();
    const Composition drawn = drawnComposition(composition, side_, model_.symbol(composition.symbol).kind);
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
    if (layout.badge) {
        layers.ring = &latentMask(LatentMask::Ring, drawn.shape, layout);
        layers.disc = &latentMask(LatentMask::Disc, drawn.shape, layout);
        layers.badge = &latentSymbol(drawn.badge, *layout.badge, false).symbol;
    }
    compose(drawn, layers, 0, latentSide_, [latent](std::size_t p, const float c[3]) {
        for (int k = 0; k < 3; ++k) latent[p * 3 + k] = static_cast<float>(byteToLatent(c[k]));
    });
}

}  // namespace nano
