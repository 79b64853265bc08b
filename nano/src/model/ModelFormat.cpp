#include "model/ModelFormat.h"

#include <bit>
#include <cstring>

namespace nano {

static_assert(std::endian::native == std::endian::little, "model files are read in place");

std::uint64_t modelChecksum(const std::uint8_t* bytes, std::size_t size) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    std::uint64_t lanes[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull,
                              0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
    const std::size_t words = size / 8;
    std::size_t w = 0;
    for (; w + 4 <= words; w += 4) {
        for (int lane = 0; lane < 4; ++lane) {
            std::uint64_t word;
            std::memcpy(&word, bytes + (w + lane) * 8, 8);
            lanes[lane] = (lanes[lane] ^ word) * kMultiplier;
        }
    }
    for (; w < words; ++w) {
        std::uint64_t word;
        std::memcpy(&word, bytes + w * 8, 8);
        lanes[w % 4] = (lanes[w % 4] ^ word) * kMultiplier;
    }
    if (size % 8 != 0) {
        std::uint64_t tail = 0;
        std::memcpy(&tail, bytes + words * 8, size % 8);
        lanes[words % 4] = (lanes[words % 4] ^ tail) * kMultiplier;
    }

    std::uint64_t result = size;
    for (std::uint64_t lane : lanes) result = ((result ^ lane) * kMultiplier) ^ (lane >> 29);
    return result;
}

}  // namespace nano
