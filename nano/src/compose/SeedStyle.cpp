/*
 * Orders a style aspect's allowed values by a rank that hashes only the seed, the aspect and the
 * value.
 */
#include "compose/SeedStyle.h"

#include <algorithm>

namespace nano {

namespace {

std::uint64_t mixed(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace

std::uint64_t SeedStyle::rank(StyleAspect aspect, unsigned value) const {
    // The key holds the aspect above the low eight bits and the value in them, and it is mixed
    // again after the seed enters.
    return mixed(seed_ ^ mixed((static_cast<std::uint64_t>(aspect) << 8) | value));
}

std::vector<unsigned> SeedStyle::order(StyleAspect aspect, std::uint32_t allowed, unsigned count) const {
    std::vector<std::pair<std::uint64_t, unsigned>> ranked;
    for (unsigned value = 0; value < count; ++value)
        if ((allowed >> value) & 1u)
            ranked.emplace_back(rank(aspect, value), value);
    // Pairs sort by rank, then by value when ranks are equal.
    std::sort(ranked.begin(), ranked.end());
    std::vector<unsigned> values;
    for (const auto& [rank, value] : ranked) values.push_back(value);
    return values;
}

}  // namespace nano
