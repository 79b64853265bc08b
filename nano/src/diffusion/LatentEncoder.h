#pragma once

#include <cstdint>
#include <vector>

namespace nano {

// The sampling space: a picture area-averaged to side x side, each value
// mapped from 0..255 to -1..1. width and height must be multiples of side.
std::vector<float> encodeLatent(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height,
                                std::uint32_t side);

inline double byteToLatent(double byte) { return byte / 127.5 - 1.0; }

}  // namespace nano
