#pragma once

#include "compose/Composition.h"
#include "compose/CompositionLayout.h"
#include "model/PartsModel.h"

#include <cstdint>
#include <map>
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
    explicit Composer(const PartsModel& model);

    // The composition's RGB bytes drawn at side x side, as drawnComposition
    // draws it at that side. Throws std::runtime_error when a part does not draw.
    std::vector<std::uint8_t> composePicture(const Composition& composition, int side);
    // Writes the composition in the sampling space (latent side squared x 3, -1..1).
    // The small drawings of its symbols are kept for later compositions.
    void composeLatent(const Composition& composition, float* latent);

private:
    // One layer: premultiplied colour (0..255) and alpha (0..1), row by row.
    struct Plane {
        std::vector<float> alpha;
        std::vector<float> colour;  // 3 per pixel; empty for a mask symbol
    };
    struct SymbolLayers {
        Plane symbol;
        std::vector<float> softShadow;  // coverage
        std::vector<float> longShadow;
    };
    struct Layers {
        int side = 0;
        const std::vector<float>* tile = nullptr;  // null without a tile
        const std::vector<float>* shadow = nullptr;  // coverage, drawn at shadowOpacity
        float shadowOpacity = 0.0f;
        const std::vector<float>* shadowClip = nullptr;
        const std::vector<float>* outline = nullptr;  // coverage, in outlineColour under the main symbol
        Rgb outlineColour{};
        const Plane* main = nullptr;
        const std::vector<float>* ring = nullptr;  // the three null without a badge
        const std::vector<float>* disc = nullptr;
        const Plane* badge = nullptr;
    };
    using LayerKey = std::tuple<std::uint32_t, long, long, bool>;

    Plane drawSymbol(std::uint32_t symbol, const PixelBox& box, bool onGrid, int side, double lineWeight = 0) const;
    SymbolLayers drawMainSymbol(std::uint32_t symbol, const PixelBox& box, bool onGrid, int side) const;
    // The tile's mask of a shape, or the badge's ring or disc on a tile of that shape.
    enum class LatentMask { Tile, Ring, Disc };
    const std::vector<float>& latentMask(LatentMask mask, TileShape shape, const CompositionLayout& layout);
    const SymbolLayers& latentSymbol(std::uint32_t symbol, const PixelBox& box, bool main);
    void compose(const Composition& composition, const Layers& layers, std::vector<float>& rgb) const;
    std::vector<float> downsampled(const std::vector<float>& values, int channels) const;

    // Layers for the sampling space are drawn at this many times its side: enough
    // for area averages, and a sixteenth of the pixels of the model's picture.
    static constexpr int kLayerSidePerLatentSide = 4;

    const PartsModel& model_;
    int latentSide_;
    int side_;  // where the layers of the sampling space are drawn
    std::map<std::pair<LatentMask, TileShape>, std::vector<float>> latentMasks_;
    std::map<LayerKey, SymbolLayers> latentSymbols_;
    std::vector<float> scratch_;
};

}  // namespace nano
