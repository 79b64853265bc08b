#pragma once

#include "compose/Composition.h"
#include "compose/CompositionLayout.h"
#include "compose/LayerLayout.h"
#include "diffusion/WorkerPool.h"
#include "draw/Layers.h"
#include "model/PartsModel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <tuple>
#include <vector>

namespace nano {

// Draws compositions from the model's vector parts (with librsvg), at any
// picture side or in the sampling space (latent side x latent side). Every
// layer of the small drawing is the area average of the same layer drawn at
// kLayerSidePerLatentSide times the latent side (above the small sides, at
// most the model's picture side), so a composition drawn small is a large drawing area-averaged, but
// for the overlaps of partly covered pixels.
class Composer {
public:
    // With a pool, large pictures are composed in bands across its threads.
    explicit Composer(const PartsModel& model, WorkerPool* pool = nullptr);

    // The composition's RGB bytes drawn at side x side, as drawnComposition
    // draws it at that side. Throws std::runtime_error when a part does not draw.
    std::vector<std::uint8_t> composePicture(const Composition& composition, int side);
    // One layer of the same picture (see PictureLayer), as RGBA bytes with straight alpha.
    std::vector<std::uint8_t> composeLayer(const Composition& composition, int side, PictureLayer layer);
    // Writes the composition in the sampling space (latent side squared x 3, -1..1).
    // The small drawings of its symbols are kept for later compositions.
    void composeLatent(const Composition& composition, float* latent);

private:
    // One layer of the sampling space: premultiplied colour (0..255) and alpha (0..1), row by row.
    struct Plane {
        std::vector<float> alpha;
        std::vector<float> colour;  // 3 per pixel; empty for a mask symbol
    };
    struct SymbolLayers {
        Plane symbol;
        BoxedCoverage softShadow;
        BoxedCoverage longShadow;
    };
    // One layer of a picture as drawn, on a square of the picture outside which
    // it has no coverage: a colour symbol's premultiplied ARGB words, or the
    // coverage alone of a shape or a mask symbol (whose colour the composition gives).
    struct DrawnLayer {
        bool coloured = false;
        std::vector<std::uint32_t> pixels;  // coloured: size x size
        std::vector<std::uint8_t> coverage;  // otherwise: size rows of stride bytes
        int left = 0, top = 0, size = 0, stride = 0;
    };
    template <typename Mask, typename Symbol>
    struct LayersOf {
        int side = 0;
        const Mask* tile = nullptr;  // null without a tile
        const BoxedCoverage* shadow = nullptr;  // drawn at shadowOpacity
        float shadowOpacity = 0.0f;
        const Mask* shadowClip = nullptr;
        const std::vector<float>* outline = nullptr;  // coverage, in outlineColour under the main symbol
        Rgb outlineColour{};
        const Symbol* main = nullptr;
        const Mask* ring = nullptr;  // null without a badge on a disc
        const Mask* disc = nullptr;
        Rgb discInk{};
        const std::vector<float>* gap = nullptr;  // coverage, in the tile's colours under the second symbol
        const Symbol* badge = nullptr;  // the second symbol, however arranged; null without one
        Rgb badgeInk{};
        bool transparent = false;  // composed over nothing, with alpha, rather than over the background
        bool ringCuts = false;     // the badge's ring and the gap cut what lies under them away rather than painting the tile
    };
    using Layers = LayersOf<std::vector<float>, Plane>;
    using PictureLayers = LayersOf<DrawnLayer, DrawnLayer>;
    // The drawings of the last picture, kept so their memory is reused.
    struct PictureDrawings {
        DrawnLayer tile, shadowClip, main, ring, disc, badge;
        std::vector<float> outline, gap;
        BoxedCoverage mainAlpha, badgeAlpha, shadow;
        ShadowBuffers shadowBuffers;
    };
    using LayerKey = std::tuple<std::uint32_t, long, long, bool>;
    // Which parts of the composition a picture shows.
    struct PictureParts {
        bool tile = true;
        bool shadow = true;   // the treatment's shadow
        bool outline = true;  // a small side's outline around the main symbol
        bool disc = true;     // the badge's disc (its symbol is drawn without it otherwise)
        std::optional<PixelCircle> shadowClip;  // where the shadow stays when there is no tile (else a rounded square)
    };

    // The ink of a mask second symbol in its box (see secondSymbolInk).
    Rgb badgeInk(const Composition& drawn, const PixelBox& box, int side) const;
    // Whether the layout's disc is drawn: a badge's, or the plug inside a filled glyph.
    bool drawsDisc(const Composition& drawn, const CompositionLayout& layout) const;
    Plane drawSymbol(std::uint32_t symbol, const PixelBox& box, bool onGrid, int side) const;
    SymbolLayers drawMainSymbol(std::uint32_t symbol, const PixelBox& box, bool onGrid, int side) const;
    // The tile's mask of a shape, or the badge's ring or disc on a tile of that shape.
    enum class LatentMask { Tile, Ring, Disc };
    const std::vector<float>& latentMask(LatentMask mask, TileShape shape, const CompositionLayout& layout);
    const SymbolLayers& latentSymbol(std::uint32_t symbol, const PixelBox& box, bool main);
    // Draws elements on the whole picture, or on the square the layer names.
    void drawLayer(const std::string& elements, int side, DrawnLayer& layer) const;
    void drawLayerSquare(const std::string& elements, int side, DrawnLayer& layer) const;
    // Draws the parts of the composition as laid out into drawings_, and clears
    // bytes to byteCount beside them; the layers point into drawings_.
    PictureLayers drawPicture(const Composition& drawn, const CompositionLayout& layout, int side,
                              const PictureParts& parts, std::vector<std::uint8_t>& bytes, std::size_t byteCount);
    // Runs part(0..parts - 1), across the pool for a picture of side pixels large enough.
    void inParts(int side, int parts, const std::function<void(int)>& part);
    // Calls store(pixel, rgb) for every pixel of rows firstRow..endRow - 1.
    template <typename LayerSet, typename Store>
    void compose(const Composition& composition, const LayerSet& layers, int firstRow, int endRow,
                 const Store& store) const;
    // Composes rows firstRow..endRow - 1 of a picture into its RGB bytes, with
    // the loops built for AVX2 where the processor has it (the same bytes).
    void composeBand(const Composition& composition, const PictureLayers& layers, int firstRow, int endRow,
                     std::uint8_t* bytes) const;
    void composeBandAvx2(const Composition& composition, const PictureLayers& layers, int firstRow, int endRow,
                         std::uint8_t* bytes) const;
    // A designer style's document drawn as the picture's RGB bytes, or RGBA with straight alpha.
    std::vector<std::uint8_t> composeDesigned(const std::string& document, int side, bool transparent);
    std::vector<float> downsampled(const std::vector<float>& values, int channels) const;

    // Layers for the sampling space are drawn at this many times its side: enough
    // for area averages, and a sixteenth of the pixels of the model's picture.
    static constexpr int kLayerSidePerLatentSide = 4;

    const PartsModel& model_;
    WorkerPool* pool_;
    int latentSide_;
    int side_;  // where the layers of the sampling space are drawn
    std::map<std::pair<LatentMask, TileShape>, std::vector<float>> latentMasks_;
    std::map<LayerKey, SymbolLayers> latentSymbols_;
    PictureDrawings drawings_;
    std::vector<std::vector<std::uint32_t>> designedBands_;  // a designer style's bands as drawn, kept for their memory
};

}  // namespace nano
