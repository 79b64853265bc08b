/*
 * Paints a composition as RGB floats by laying alpha planes "over" a background colour in a fixed
 * order: tile, clipped shadow, main symbol, then badge ring, disc and badge symbol. composePicture
 * draws every layer at the requested side and rounds the result to bytes. composeLatent draws
 * layers at the model's picture side, area-averages them down to the latent side, caches those
 * small planes, and maps the result into latent units. Layers only points at planes owned by the
 * caller's frame or by the caches, so those planes must outlive each compose call. Both entry
 * points write the shared scratch_ buffer.
 */
#include "Composer.h"

#include "CompositionColours.h"
#include "LatentEncoder.h"
#include "SvgDrawing.h"
#include "SvgRenderer.h"
#include "SvgText.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace nano {

namespace {

constexpr Rgb kBlack{0, 0, 0};

// Running-sum box blur of an alpha plane, zero outside it.
std::vector<float> boxBlur(const std::vector<float>& alpha, int side, int radius) {
    // Each line is blurred twice: rows into across, then the columns of across into result. This
    // gives a separable square box blur.
    std::vector<float> across(alpha.size()), result(alpha.size());
    const float scale = 1.0f / (2 * radius + 1);
    // The window sum starts as in[0..radius]. Each output is sum × scale, after which the sample
    // at i+radius+1 enters the window and the one at i-radius leaves it. Samples outside the line
    // count as zero, but the divisor stays 2r+1, so the edges fade. Example: radius 1 on [3,3,3]
    // gives [2,3,2].
    const auto blurLine = [&](const float* in, float* out, std::ptrdiff_t stride) {
        float sum = 0;
        for (int d = 0; d <= std::min(radius, side - 1); ++d) sum += in[d * stride];
        for (int i = 0; i < side; ++i) {
            out[i * stride] = sum * scale;
            if (i + radius + 1 < side) sum += in[(i + radius + 1) * stride];
            if (i - radius >= 0) sum -= in[(i - radius) * stride];
        }
    };
    for (int y = 0; y < side; ++y) blurLine(&alpha[std::size_t(y) * side], &across[std::size_t(y) * side], 1);
    for (int x = 0; x < side; ++x) blurLine(&across[x], &result[x], side);
    return result;
}

// The symbol blurred and dropped a little.
std::vector<float> softShadowOf(const std::vector<float>& alpha, int side) {
    const int radius = softShadowRadius(side), drop = softShadowDrop(side);
    // Two box passes in a row give a tent-shaped blur.
    const std::vector<float> blurred = boxBlur(boxBlur(alpha, side, radius), side, radius);
    std::vector<float> shadow(alpha.size(), 0.0f);
    // Rows above drop stay zero, and row y takes blurred row y-drop. The shadow therefore moves
    // down by drop pixels, and its last drop rows fall off the picture.
    for (int y = drop; y < side; ++y)
        for (int x = 0; x < side; ++x)
            shadow[std::size_t(y) * side + x] = kSoftShadowOpacity * blurred[std::size_t(y - drop) * side + x];
    return shadow;
}

// The symbol swept to the bottom right, as far as the picture goes.
std::vector<float> longShadowOf(const std::vector<float>& alpha, int side) {
    std::vector<float> shadow(alpha);
    // In scan order, each pixel takes the larger of itself and its already updated up-left
    // neighbour. One pass therefore carries every covered pixel diagonally to the picture edge.
    // Example: alpha 1 at (2,2) sets (3,3), (4,4) and so on to 1.
    for (int y = 1; y < side; ++y)
        for (int x = 1; x < side; ++x) {
            float& here = shadow[std::size_t(y) * side + x];
            here = std::max(here, shadow[std::size_t(y - 1) * side + (x - 1)]);
        }
    for (float& a : shadow) a *= kLongShadowOpacity;
    return shadow;
}

std::string pathElement(const std::string& data) { return "<path d=\"" + data + "\"/>"; }

std::string circleElement(const PixelCircle& circle) {
    return svgFormat("<circle cx=\"{}\" cy=\"{}\" r=\"{}\"/>", {circle.x, circle.y, circle.radius});
}

// Wraps one element in a full SVG document of side × side. It throws when the renderer returns no
// picture.
RenderedSvg rendered(const std::string& element, int side) {
    auto picture = renderSvg(svgStart(side) + element + kSvgEnd, side, side);
    if (!picture) throw std::runtime_error("a part of the composition does not draw");
    return std::move(*picture);
}

}  // namespace

Composer::Composer(const PartsModel& model)
    : model_(model), side_(static_cast<int>(model.pictureSide())), latentSide_(static_cast<int>(model.latentSide())) {}

std::vector<float> Composer::drawMask(const std::string& element, int side) const {
    return rendered(element, side).alpha;
}

// The symbol is rendered in black. Only colour symbols keep their premultiplied colour; a mask
// symbol keeps just its alpha, which compose tints with an ink.
Composer::Plane Composer::drawSymbol(std::uint32_t symbol, const PixelBox& box, bool onGrid, int side) const {
    const SymbolView view = model_.symbol(symbol);
    RenderedSvg picture = rendered(symbolElement(view, box, onGrid, kBlack), side);
    Plane plane{std::move(picture.alpha), {}};
    if (view.kind == SymbolKind::Colour) plane.colour = std::move(picture.colour);
    return plane;
}

Composer::SymbolLayers Composer::drawMainSymbol(std::uint32_t symbol, const PixelBox& box, bool onGrid,
                                                int side) const {
    SymbolLayers layers{drawSymbol(symbol, box, onGrid, side), {}, {}};
    layers.softShadow = softShadowOf(layers.symbol.alpha, side);
    layers.longShadow = longShadowOf(layers.symbol.alpha, side);
    return layers;
}

// The factor is side_ / latentSide_ in integer division, and each latent pixel sums its factor ×
// factor block times 1/factor². Example: side 64 and latent 16 give factor 4, so each output is
// the mean of 16 values.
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

// The cache key is the element's SVG text. Each distinct tile or circle is drawn once at side_ and
// then downsampled.
const std::vector<float>& Composer::latentMask(const std::string& element) {
    if (const auto found = latentMasks_.find(element); found != latentMasks_.end()) return found->second;
    return latentMasks_.emplace(element, downsampled(drawMask(element, side_), 1)).first->second;
}

const Composer::SymbolLayers& Composer::latentSymbol(std::uint32_t symbol, const PixelBox& box, bool main) {
    // Left and size are rounded to 1/16 pixel, so boxes closer than that share one drawing. For
    // example, a left of 10.03 becomes lround(160.48) = 160. The main flag keeps shadowed drawings
    // apart from badge ones.
    const LayerKey key{symbol, std::lround(box.left * 16), std::lround(box.size * 16), main};
    if (const auto found = latentSymbols_.find(key); found != latentSymbols_.end()) return found->second;
    // Latent symbols are always drawn off the grid at the full side_ before being reduced.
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

// Layers are laid in this order: background, gradient tile, shadow times its clip, main symbol,
// and then, only when a badge is present, ring, disc and badge glyph. Each layer is laid over the
// colour built so far.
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
            // Moves c toward colour by alpha, which is the straight-alpha "over".
            const auto over = [&c](Rgb colour, float alpha) {
                c[0] += (colour.r - c[0]) * alpha;
                c[1] += (colour.g - c[1]) * alpha;
                c[2] += (colour.b - c[2]) * alpha;
            };
            // A mask plane is tinted with ink. A colour plane is already premultiplied, so c
            // becomes colour + c × (1 − alpha).
            const auto overPlane = [&](const Plane& plane, Rgb ink) {
                if (plane.colour.empty()) {
                    over(ink, plane.alpha[p]);
                    return;
                }
                for (int k = 0; k < 3; ++k) c[k] = plane.colour[p * 3 + k] + c[k] * (1.0f - plane.alpha[p]);
            };
            // The gradient parameter is (x+y+1)/(2·side). For side 4 it runs from 0.125 at the
            // top-left pixel to 0.875 at the bottom-right one. With no tile, tileColour is the
            // background, which the badge ring then uses.
            const Rgb tileColour =
                layers.tile ? mix(colours.tileTopLeft, colours.tileBottomRight, (x + y + 1.0f) / (2.0f * side))
                            : background;
            if (layers.tile) over(tileColour, (*layers.tile)[p]);
            // A shadow stays inside the tile, or inside the rounded square a tile would fill.
            if (layers.shadow) over(kBlack, (*layers.shadow)[p] * (*layers.shadowClip)[p]);
            overPlane(symbol, colours.glyph);
            if (layers.badge) {
                // The ring is painted in the tile's colour at that pixel, covering whatever lies
                // beneath it around the disc.
                over(tileColour, (*layers.ring)[p]);
                over(colours.disc, (*layers.disc)[p]);
                overPlane(*layers.badge, colours.badgeGlyph);
            }
            for (int k = 0; k < 3; ++k) rgb[p * 3 + k] = c[k];
        }
}

std::vector<std::uint8_t> Composer::composePicture(const Composition& composition, int side) {
    const Composition drawn = drawnComposition(composition, side);
    const CompositionLayout layout = layoutOf(drawn, side, model_.symbol(drawn.symbol).onGrid);
    const bool tiled = drawn.shape != TileShape::None;
    Layers layers;
    layers.side = side;
    // These planes and main, badge and layout below live in this frame, which keeps the pointers
    // in layers valid through compose.
    std::vector<float> tile, shadowClip, ring, disc;
    if (tiled) {
        tile = drawMask(pathElement(tilePath(drawn.shape, layout.tile)), side);
        layers.tile = &tile;
    }
    // Plain treatment skips computing both shadows.
    const SymbolLayers main = drawn.treatment == Treatment::Plain
                                  ? SymbolLayers{drawSymbol(drawn.symbol, layout.main, layout.mainOnGrid, side), {}, {}}
                                  : drawMainSymbol(drawn.symbol, layout.main, layout.mainOnGrid, side);
    layers.main = &main.symbol;
    if (drawn.treatment != Treatment::Plain) {
        // With no tile, the shadow is clipped to a rounded-square mask drawn at the tile's layout
        // box.
        shadowClip = tiled ? tile : drawMask(pathElement(tilePath(TileShape::RoundedSquare, layout.tile)), side);
        layers.shadowClip = &shadowClip;
        layers.shadow = drawn.treatment == Treatment::SoftShadow ? &main.softShadow : &main.longShadow;
    }
    Plane badge;
    if (layout.badge) {
        ring = drawMask(circleElement(*layout.ring), side);
        disc = drawMask(circleElement(*layout.disc), side);
        badge = drawSymbol(drawn.badge, *layout.badge, false, side);
        layers.ring = &ring;
        layers.disc = &disc;
        layers.badge = &badge;
    }
    compose(drawn, layers, scratch_);
    std::vector<std::uint8_t> bytes(scratch_.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(std::clamp(std::lround(scratch_[i]), 0L, 255L));
    return bytes;
}

void Composer::composeLatent(const Composition& composition, float* latent) {
    // Bounds the memory kept; the two symbols looked up next stay valid.
    constexpr std::size_t kMostKept = 4096;
    if (latentSymbols_.size() >= kMostKept) latentSymbols_.clear();
    const Composition drawn = drawnComposition(composition, side_);
    // The layout is computed at side_ with onGrid false, which matches latentSymbol's off-grid
    // drawings.
    const CompositionLayout layout = layoutOf(drawn, side_, false);
    const bool tiled = drawn.shape != TileShape::None;
    Layers layers;
    layers.side = latentSide_;
    if (tiled) layers.tile = &latentMask(pathElement(tilePath(drawn.shape, layout.tile)));
    const SymbolLayers& main = latentSymbol(drawn.symbol, layout.main, true);
    layers.main = &main.symbol;
    if (drawn.treatment != Treatment::Plain) {
        // As in composePicture, an untiled shadow is clipped by the rounded square at the tile
        // box.
        layers.shadowClip = &latentMask(pathElement(tilePath(tiled ? drawn.shape : TileShape::RoundedSquare, layout.tile)));
        layers.shadow = drawn.treatment == Treatment::SoftShadow ? &main.softShadow : &main.longShadow;
    }
    if (layout.badge) {
        layers.ring = &latentMask(circleElement(*layout.ring));
        layers.disc = &latentMask(circleElement(*layout.disc));
        layers.badge = &latentSymbol(drawn.badge, *layout.badge, false).symbol;
    }
    compose(drawn, layers, scratch_);
    // Writes scratch_.size() values, which is latentSide² × 3, each mapped through byteToLatent;
    // the caller's buffer must hold that many.
    for (std::size_t i = 0; i < scratch_.size(); ++i) latent[i] = static_cast<float>(byteToLatent(scratch_[i]));
}

}  // namespace nano
