#pragma once

#include <cstdint>
#include <vector>

namespace nano {

// An owned 8-bit picture, row by row from the top, channels bytes per pixel.
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 0;
    std::vector<std::uint8_t> pixels;
};

}  // namespace nano
