/*
 * Turns mt19937 output into standard normals, two per pair of 32-bit words, through Box-Muller.
 */
#include "diffusion/MersenneNormalSource.h"

#include <cmath>
#include <numbers>

namespace nano {

MersenneNormalSource::MersenneNormalSource(std::uint64_t seed)
    : engine_(static_cast<std::uint32_t>(seed)) {}

void MersenneNormalSource::fill(float* out, std::size_t count) {
    constexpr double kInv2Pow32 = 1.0 / 4294967296.0;
    // With an odd count the sine half of the last pair is dropped, and the next fill starts a new
    // pair, so split fills do not match one long fill.
    for (std::size_t i = 0; i < count; i += 2) {
        // Offsetting by half a step keeps u strictly inside (0, 1), so log(u) is finite.
        const double u = (static_cast<double>(engine_()) + 0.5) * kInv2Pow32;
        const double v = (static_cast<double>(engine_()) + 0.5) * kInv2Pow32;
        const double radius = std::sqrt(-2.0 * std::log(u));
        const double angle = 2.0 * std::numbers::pi * v;
        out[i] = static_cast<float>(radius * std::cos(angle));
        if (i + 1 < count) out[i + 1] = static_cast<float>(radius * std::sin(angle));
    }
}

}  // namespace nano
