#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nano {

// Words of one caption, as indices into the vocabulary.
using Caption = std::vector<std::uint32_t>;

// The corpus a context samples from: exemplar pictures of one size over a
// plain background, each with the captions (icon names and their context)
// that describe it.
struct IconModel {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 0;
    std::uint32_t latentSide = 0;
    std::uint32_t background = 0;  // 0x00RRGGBB
    std::vector<std::string> vocabulary;
    std::vector<std::vector<Caption>> captions;  // one list per exemplar
    // Pixel bytes live in storage from pixelOffset on, exemplar after exemplar.
    std::vector<std::uint8_t> storage;
    std::size_t pixelOffset = 0;

    std::size_t count() const { return captions.size(); }
    std::size_t pictureBytes() const { return std::size_t{width} * height * channels; }
    const std::uint8_t* picture(std::size_t i) const {
        return storage.data() + pixelOffset + i * pictureBytes();
    }
};

}  // namespace nano
