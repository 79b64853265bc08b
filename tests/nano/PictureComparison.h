/*
 * Helpers for tests on RGB pictures held as 3 bytes per pixel, row by row: meanDifference averages
 * the absolute byte differences, and shrunk box-averages a picture by an integer factor.
 */
#pragma once

// Comparing square RGB pictures byte by byte.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace nano::testing {

inline double meanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    double sum = 0;
    // The loop runs over a's size, so b must be at least as long; an empty a gives 0/0, which is
    // NaN.
    for (std::size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

// Area average of a square RGB picture by an integer factor.
inline std::vector<std::uint8_t> shrunk(const std::vector<std::uint8_t>& rgb, int side, int factor) {
    // The division truncates: with side 10 and factor 3 the result is 3 wide, and the last row and
    // column of the source are never read.
    const int small = side / factor;
    std::vector<std::uint8_t> result(std::size_t(small) * small * 3);
    for (int y = 0; y < small; ++y)
        for (int x = 0; x < small; ++x)
            for (int c = 0; c < 3; ++c) {
                double sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum += rgb[((std::size_t(y) * factor + dy) * side + x * factor + dx) * 3 + c];
                // Each output byte is the rounded mean of a factor by factor block; with factor 4,
                // sixteen samples are summed and divided by 16.
                result[(std::size_t(y) * small + x) * 3 + c] = std::uint8_t(std::lround(sum / (factor * factor)));
            }
    return result;
}

}  // namespace nano::testing
