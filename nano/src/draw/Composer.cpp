#include "draw/Composer.h"

#include "compose/CompositionColours.h"
#include "compose/SymbolOutline.h"
#include "diffusion/LatentEncoder.h"
#include "draw/Layers.h"
#include "draw/SmallGlyph.h"
#include "draw/SvgDrawing.h"
#include "draw/SvgRenderer.h"
#include "draw/SvgText.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace nano {

namespace {

constexpr Rgb kBlack{0, 0, 0};

}  // namespace

Composer::Composer(const PartsModel& model)
    : model_(model), latentSide_(static_cast<int>(model.latentSide())),
      side_(std::min(static_cast<int>(model.pictureSide()),
                     std::max(latentSide_ * kLayerSidePerLatentSide, 2 * kMostSmallSide))) {}

Composer::Plane Composer::drawSymbol(std::uint32_t symbol, const PixelBox& box, bool onGrid, int side,
                                     double lineWeight) const {
    const SymbolView view = model_.symbol(symbol);
    auto picture =
        renderSvg(svgStart(side) + symbolElement(view, box, onGrid, kBlack, lineWeight) + kSvgEnd, side, side);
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

void Composer::compose(const Composition& composition, const Layers& layers, std::vector<float>& rgb) const {
    const int side = layers.side;
    const std::size_t pixels = std::size_t(side) * side;
    rgb.resize(pixels * 3);
    const CompositionColours colours = coloursOf(composition, model_.background());
    const Rgb background = backgroundColour(model_.background());
    const Plane& symbol = *layers.main;

    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::size_t p = std::size_t(y) * side + x;
            float c[3] = {background.r, background.g, background.b};
            const auto over = [&c](Rgb colour, float alpha) {
                c[0] += (colour.r - c[0]) * alpha;
                c[1] += (colour.g - c[1]) * alpha;
                c[2] += (colour.b - c[2]) * alpha;
            };
            const auto overPlane = [&](const Plane& plane, Rgb ink) {
                if (plane.colour.empty()) {
                    over(ink, plane.alpha[p]);
                    return;
                }
                for (int k = 0; k < 3; ++k) c[k] = plane.colour[p * 3 + k] + c[k] * (1.0f - plane.alpha[p]);
            };
            const Rgb tileColour =
                layers.tile ? mix(colours.tileTopLeft, colours.tileBottomRight, (x + y + 1.0f) / (2.0f * side))
                            : background;
            if (layers.tile) over(tileColour, (*layers.tile)[p]);
            // A shadow stays inside the tile, or inside the rounded square a tile would fill.
            if (layers.shadow) over(kBlack, layers.shadowOpacity * (*layers.shadow)[p] * (*layers.shadowClip)[p]);
            if (layers.outline) over(layers.outlineColour, (*layers.outline)[p]);
            overPlane(symbol, colours.glyph);
            if (layers.badge) {
                over(tileColour, (*layers.ring)[p]);
                over(colours.disc, (*layers.disc)[p]);
                overPlane(*layers.badge, colours.badgeGlyph);
            }
            for (int k = 0; k < 3; ++k) rgb[p * 3 + k] = c[k];
        }
}

std::vector<std::uint8_t> Composer::composePicture(const Composition& composition, int side) {
    const Composition drawn = drawnComposition(composition, side, model_.symbol(composition.symbol).kind);
    const CompositionLayout layout = layoutOf(drawn, side, model_.symbol(drawn.symbol).onGrid);
    const bool tiled = drawn.shape != TileShape::None;
    Layers layers;
    layers.side = side;
    std::vector<float> tile, shadowClip, ring, disc;
    if (tiled) {
        tile = drawAlpha(pathElement(tilePath(drawn.shape, layout.tile)), side);
        layers.tile = &tile;
    }
    const SmallGlyph glyph = smallGlyph(model_.symbol(drawn.symbol), layout, side);
    SymbolLayers main{drawSymbol(drawn.symbol, glyph.box, layout.mainOnGrid, side, glyph.lineWeight), {}, {}};
    if (drawn.treatment == Treatment::SoftShadow) main.softShadow = softShadowOf(main.symbol.alpha, side);
    if (drawn.treatment == Treatment::LongShadow) main.longShadow = longShadowOf(main.symbol.alpha, side);
    layers.main = &main.symbol;
    std::vector<float> outline;
    const CompositionColours colours = coloursOf(drawn, model_.background());
    if (const auto ring = symbolOutline(drawn, model_.symbol(drawn.symbol), colours, side)) {
        outline = outlineOf(main.symbol.alpha, side, ring->width);
        layers.outline = &outline;
        layers.outlineColour = ring->colour;
    }
    if (drawn.treatment != Treatment::Plain) {
        shadowClip = tiled ? tile : drawAlpha(pathElement(tilePath(TileShape::RoundedSquare, layout.tile)), side);
        layers.shadowClip = &shadowClip;
        layers.shadow = drawn.treatment == Treatment::SoftShadow ? &main.softShadow : &main.longShadow;
        layers.shadowOpacity = drawn.treatment == Treatment::SoftShadow ? kSoftShadowOpacity : kLongShadowOpacity;
    }
    Plane badge;
    if (layout.badge) {
        ring = drawAlpha(circleElement(*layout.ring), side);
        disc = drawAlpha(circleElement(*layout.disc), side);
        badge = drawSymbol(drawn.badge, *layout.badge, false, side);
        layers.ring = &ring;
        layers.disc = &disc;
        layers.badge = &badge;
    }
    compose(drawn, layers, scratch_);
    std::vector<std::uint8_t> bytes(scratch_.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(std::clamp(scratch_[i], 0.0f, 255.0f) + 0.5f);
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
    compose(drawn, layers, scratch_);
    for (std::size_t i = 0; i < scratch_.size(); ++i) latent[i] = static_cast<float>(byteToLatent(scratch_[i]));
}

}  // namespace nano
