#pragma once

#include "draw/Picture.h"

namespace nano {

struct ResampleFilter {
    enum class Kind { Lanczos3, Mitchell };
    Kind kind = Kind::Lanczos3;
    double b = 1.0 / 3.0;  // Mitchell-Netravali parameters
    double c = 1.0 / 3.0;

    double support() const { return kind == Kind::Lanczos3 ? 3.0 : 2.0; }
    double weight(double x) const;
};

// Resamples to width x height with a separable filter, widened when shrinking.
// With alphaAware and 4 channels, colours are filtered premultiplied by alpha
// so transparent pixels do not bleed, and fully transparent results are 0, 0, 0, 0.
// Results are rounded and clamped to 0..255.
Picture resample(const Picture& source, std::uint32_t width, std::uint32_t height,
                 const ResampleFilter& filter, bool alphaAware);

}  // namespace nano
