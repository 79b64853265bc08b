#pragma once

#include "Composition.h"
#include "PartsModel.h"

#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace nano {

// Where a symbol sits on the picture.
enum class Placement : std::uint8_t {
    Alone,      // no tile: the largest
    OnTile,     // centred on the tile
    BesideBadge,  // up and left, leaving the corner to a badge
    Badge,      // small, in the bottom right corner
};

// Draws compositions from the model's parts, at the picture's size or at the
// sampling space's (the picture area-averaged to latent side x latent side).
// Every layer of the small drawing is the area average of the same layer of
// the large one, so a composition drawn small is the large drawing
// area-averaged, but for the overlaps of partly covered pixels.
class Composer {
public:
    explicit Composer(const PartsModel& model);

    // Writes the composition's RGB bytes (picture side squared x 3).
    std::vector<std::uint8_t> composePicture(const Composition& composition);
    // Writes the composition in the sampling space (latent side squared x 3, -1..1).
    // The small drawings of its symbols are kept for later compositions.
    void composeLatent(const Composition& composition, float* latent);

    static Placement mainPlacement(const Composition& composition);

private:
    // One drawing size: premultiplied colour (0..255) and alpha (0..1), row by row.
    struct Plane {
        std::vector<float> alpha;
        std::vector<float> colour;  // 3 per pixel; empty for a mask symbol
    };
    // A symbol drawn in one placement at one size, with its shadows (alpha only).
    struct SymbolPlanes {
        bool colour = false;
        Plane symbol;
        Plane softShadow;
        Plane longShadow;
    };

    SymbolPlanes drawSymbol(std::uint32_t symbol, Placement placement) const;
    const SymbolPlanes& latentSymbol(std::uint32_t symbol, Placement placement);
    void compose(const Composition& composition, int scale, const SymbolPlanes& main, const SymbolPlanes* badge,
                 std::vector<float>& rgb) const;
    Plane downsampled(const Plane& full) const;

    const PartsModel& model_;
    std::uint32_t side_;
    std::uint32_t latentSide_;
    Rgb background_;
    std::array<std::array<Plane, 2>, 4> tileMasks_;  // by shape, [full, latent]
    std::array<Plane, 2> badgeDisc_;
    std::array<Plane, 2> badgeDiscShadow_;
    std::map<std::pair<std::uint32_t, Placement>, SymbolPlanes> latentSymbols_;
    std::vector<float> scratch_;
};

}  // namespace nano
