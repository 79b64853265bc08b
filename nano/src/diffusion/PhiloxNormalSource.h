#pragma once

#include "diffusion/NormalSource.h"

#include <array>

namespace nano {

using PhiloxBlock = std::array<std::uint32_t, 4>;
using PhiloxKey = std::array<std::uint32_t, 2>;

// The Philox4x32 counter-based generator with 10 rounds.
PhiloxBlock philox4x32_10(PhiloxBlock counter, PhiloxKey key);

// Normal draws laid out as GPU generators produce them: draw i of a fill uses
// counter {offset, 0, i, 0} and key {seed low, seed high}, and turns the first
// two output words into one normal (Box-Muller, sine branch). Every fill
// advances the offset by one.
class PhiloxNormalSource final : public NormalSource {
public:
    explicit PhiloxNormalSource(std::uint64_t seed);
    void fill(float* out, std::size_t count) override;

private:
    PhiloxKey key_;
    std::uint32_t offset_ = 0;
};

}  // namespace nano
