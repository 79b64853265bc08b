/*
 * Implements the Philox4x32-10 block function and a normal source that gives each value its own
 * counter, so a value depends only on the seed, the number of earlier fills and its index.
 */
#include "diffusion/PhiloxNormalSource.h"

#include <cmath>
#include <numbers>

namespace nano {

PhiloxBlock philox4x32_10(PhiloxBlock counter, PhiloxKey key) {
    constexpr std::uint32_t kMul0 = 0xD2511F53u;
    constexpr std::uint32_t kMul1 = 0xCD9E8D57u;
    constexpr std::uint32_t kWeyl0 = 0x9E3779B9u;
    constexpr std::uint32_t kWeyl1 = 0xBB67AE85u;
    // Each round multiplies words 0 and 2 into 64-bit products, mixes their high halves with the
    // other words and the key, and bumps the key by fixed increments.
    for (int round = 0; round < 10; ++round) {
        const std::uint64_t product0 = std::uint64_t{kMul0} * counter[0];
        const std::uint64_t product1 = std::uint64_t{kMul1} * counter[2];
        counter = {static_cast<std::uint32_t>(product1 >> 32) ^ counter[1] ^ key[0],
                   static_cast<std::uint32_t>(product1),
                   static_cast<std::uint32_t>(product0 >> 32) ^ counter[3] ^ key[1],
                   static_cast<std::uint32_t>(product0)};
        key[0] += kWeyl0;
        key[1] += kWeyl1;
    }
    return counter;
}

PhiloxNormalSource::PhiloxNormalSource(std::uint64_t seed)
    : key_{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32)} {}

void PhiloxNormalSource::fill(float* out, std::size_t count) {
    constexpr double kInv2Pow32 = 1.0 / 4294967296.0;
    constexpr double kInv2Pow32TwoPi = kInv2Pow32 * 2.0 * std::numbers::pi;
    for (std::size_t i = 0; i < count; ++i) {
        const PhiloxBlock block =
            philox4x32_10({offset_, 0, static_cast<std::uint32_t>(i), 0}, key_);
        // Words 2 and 3 go unused; the half-step offset keeps u inside (0, 1), so the logarithm
        // stays finite.
        const double u = block[0] * kInv2Pow32 + kInv2Pow32 / 2;
        const double v = block[1] * kInv2Pow32TwoPi + kInv2Pow32TwoPi / 2;
        out[i] = static_cast<float>(std::sqrt(-2.0 * std::log(u)) * std::sin(v));
    }
    ++offset_;
}

}  // namespace nano
