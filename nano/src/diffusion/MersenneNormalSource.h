#pragma once

#include "diffusion/NormalSource.h"

#include <random>

namespace nano {

// mt19937 seeded with the low 32 bits of the seed; each pair of 32-bit outputs
// gives two normals through the Box-Muller transform.
class MersenneNormalSource final : public NormalSource {
public:
    explicit MersenneNormalSource(std::uint64_t seed);
    void fill(float* out, std::size_t count) override;

private:
    std::mt19937 engine_;
};

}  // namespace nano
