#include "diffusion/NormalSource.h"

#include "diffusion/MersenneNormalSource.h"
#include "diffusion/PhiloxNormalSource.h"

namespace nano {

// CUDA_RNG selects the Philox source; every other generator type gets the Mersenne source.
std::unique_ptr<NormalSource> makeNormalSource(rng_type_t type, std::uint64_t seed) {
    if (type == CUDA_RNG) return std::make_unique<PhiloxNormalSource>(seed);
    return std::make_unique<MersenneNormalSource>(seed);
}

}  // namespace nano
