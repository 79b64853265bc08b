#pragma once

// The contrast ratio of two colours as WCAG 2 defines it, written out here so
// that the tests hold nano's colours to the standard and not to nano's own
// formula: relative luminance of the sRGB colour, then (L1 + 0.05) / (L2 + 0.05).

#include "compose/Composition.h"

#include <algorithm>
#include <cmath>

namespace nano::testing {

// WCAG's least contrast for graphical objects and large text: 3:1.
inline constexpr double kWcagGraphicsContrast = 3.0;

inline double wcagLuminance(const Rgb& colour) {
    const auto linear = [](float channel) {
        const double c = std::lround(std::clamp(channel, 0.0f, 255.0f)) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

inline double wcagContrast(const Rgb& a, const Rgb& b) {
    const double la = wcagLuminance(a), lb = wcagLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace nano::testing
