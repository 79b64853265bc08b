#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nano::builder {

// Renders an SVG or PNG file centred into side x side pixels over an opaque
// background (0x00RRGGBB), keeping its aspect ratio. Returns RGB bytes, or
// nothing when the file cannot be read or leaves the canvas nearly empty.
std::optional<std::vector<std::uint8_t>> renderIcon(const std::string& file, int side,
                                                    std::uint32_t background);

}  // namespace nano::builder
