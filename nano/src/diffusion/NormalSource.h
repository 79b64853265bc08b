#pragma once

#include "nano_engine.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace nano {

// A stream of standard normal draws; successive fill calls continue the stream.
class NormalSource {
public:
    virtual ~NormalSource() = default;
    virtual void fill(float* out, std::size_t count) = 0;
};

std::unique_ptr<NormalSource> makeNormalSource(rng_type_t type, std::uint64_t seed);

}  // namespace nano
