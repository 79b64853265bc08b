#pragma once

// Constants and checksum of the nano model file; its layout is documented in ModelReader.h.

#include <cstddef>
#include <cstdint>

namespace nano {

inline constexpr char kModelMagic[8] = {'N', 'A', 'N', 'O', 'I', 'C', 'O', 'N'};
inline constexpr std::uint32_t kModelVersion = 1;
inline constexpr std::size_t kModelHeaderBytes = 40;

// Four interleaved lanes over 8-byte little-endian words (the tail zero-padded):
// lane = (lane ^ word) * 0x9E3779B97F4A7C15; the result mixes the lanes and the length.
std::uint64_t modelChecksum(const std::uint8_t* bytes, std::size_t size);

}  // namespace nano
