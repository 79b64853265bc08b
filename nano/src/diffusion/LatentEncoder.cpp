/*
 * Shrinks an interleaved RGB picture to side x side blocks by averaging each channel over every
 * block, then maps the averages into the sampling space's -1..1 range.
 */
#include "diffusion/LatentEncoder.h"

namespace nano {

std::vector<float> encodeLatent(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height,
                                std::uint32_t side) {
    const std::uint32_t blockWidth = width / side;
    const std::uint32_t blockHeight = height / side;
    std::vector<std::uint32_t> sums(std::size_t{side} * side * 3, 0);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = rgb + std::size_t{y} * width * 3;
        // Block rows and columns come from integer division: 512 pixels with side 64 give 8-pixel
        // blocks, and pixel 13 falls in block 1.
        std::uint32_t* blockRow = &sums[std::size_t{y / blockHeight} * side * 3];
        for (std::uint32_t x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k) blockRow[(x / blockWidth) * 3 + k] += row[x * 3 + k];
    }
    std::vector<float> latent(sums.size());
    const double area = static_cast<double>(blockWidth) * blockHeight;
    for (std::size_t i = 0; i < sums.size(); ++i)
        latent[i] = static_cast<float>(byteToLatent(sums[i] / area));
    return latent;
}

}  // namespace nano
