#pragma once

#include <cstdint>
#include <vector>

namespace nano {

enum class StyleAspect : std::uint8_t { Palette, Shape, Fill, Tone, Treatment, SymbolFamily, Face, Design, Variant };

// What a seed chooses where the prompt leaves the style open. Each aspect's
// values are ranked by a hash of the seed and the value alone, so a seed
// prefers the same tile, palette and treatment in every prompt (one seed over
// a set of prompts gives one family), any value is a seed's favourite about
// equally often, and where a value is not allowed the seed's next one serves.
class SeedStyle {
public:
    explicit SeedStyle(std::int64_t seed) : seed_(static_cast<std::uint64_t>(seed)) {}

    // The values below count whose bit is set in allowed, the seed's favourite first.
    std::vector<unsigned> order(StyleAspect aspect, std::uint32_t allowed, unsigned count) const;
    // The rank of one value among any others of the aspect: the lowest is the favourite.
    std::uint64_t rank(StyleAspect aspect, unsigned value) const;

private:
    std::uint64_t seed_;
};

}  // namespace nano
