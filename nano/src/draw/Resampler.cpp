/*
 * Resamples 8-bit pictures with a separable filter. A tap table is computed for each axis; the
 * picture is filtered across into float rows, then down into bytes. When shrinking, the filter is
 * widened by the scale, so each output averages every source pixel it covers. With alpha awareness
 * on four channels, colours are premultiplied before filtering and divided back after, so
 * transparent pixels add no colour.
 */
#include "draw/Resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nano {

namespace {

// For each output position, the first source index and how many consecutive source samples it
// weights; each position's weights start stride slots apart.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights;  // count[i] weights per output position, from first[i]
    int stride = 0;
};

Taps computeTaps(std::uint32_t sourceSize, std::uint32_t targetSize, const ResampleFilter& filter) {
    // Shrinking 100 to 25 gives scale and widen 4, so Lanczos3's support of 3 becomes a radius of
    // 12 source pixels and a stride of 25.
    const double scale = static_cast<double>(sourceSize) / targetSize;
    const double widen = std::max(1.0, scale);
    const double radius = filter.support() * widen;
    Taps taps;
    taps.stride = static_cast<int>(std::ceil(radius)) * 2 + 1;
    taps.first.resize(targetSize);
    taps.count.resize(targetSize);
    taps.weights.assign(std::size_t{targetSize} * taps.stride, 0.0f);
    const int last = static_cast<int>(sourceSize) - 1;
    for (std::uint32_t i = 0; i < targetSize; ++i) {
        // The output's centre in source coordinates, with pixel centres on halves: at scale 4,
        // output 0 sits at 1.5.
        const double centre = (i + 0.5) * scale - 0.5;
        // The span is clamped to the picture, so positions near an edge get fewer taps; dividing
        // by total makes their weights sum to 1 again.
        const int from = std::max(0, static_cast<int>(std::ceil(centre - radius)));
        const int to = std::min(last, static_cast<int>(std::floor(centre + radius)));
        double total = 0.0;
        std::vector<double> raw;
        for (int s = from; s <= to; ++s) raw.push_back(filter.weight((s - centre) / widen));
        for (double w : raw) total += w;
        if (raw.empty() || total == 0.0) {
            // The filter missed every sample: take the nearest one.
            raw.assign(1, 1.0);
            total = 1.0;
            taps.first[i] = std::clamp(static_cast<int>(std::lround(centre)), 0, last);
        } else {
            taps.first[i] = from;
        }
        // Caps the taps at the stride, the number of slots each position has.
        const int n = std::min<int>(static_cast<int>(raw.size()), taps.stride);
        taps.count[i] = n;
        for (int k = 0; k < n; ++k)
            taps.weights[std::size_t{i} * taps.stride + k] = static_cast<float>(raw[k] / total);
    }
    return taps;
}

std::uint8_t toByte(float value) {
    // Rounds to nearest and clamps, since the negative lobes of both filters can overshoot past 0
    // or 255.
    return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

// Lanczos3 is sinc(x) times sinc(x / 3) inside 3, with 1 at the centre to avoid 0 / 0; otherwise a
// Mitchell-Netravali cubic in b and c, zero from 2 on.
double ResampleFilter::weight(double x) const {
    x = std::abs(x);
    if (kind == Kind::Lanczos3) {
        if (x < 1e-12) return 1.0;
        if (x >= 3.0) return 0.0;
        const double px = std::numbers::pi * x;
        return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
    }
    if (x < 1.0)
        return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6;
    if (x < 2.0)
        return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x +
                (8 * b + 24 * c)) / 6;
    return 0.0;
}

Picture resample(const Picture& source, std::uint32_t width, std::uint32_t height,
                 const ResampleFilter& filter, bool alphaAware) {
    const std::uint32_t channels = source.channels;
    // Premultiplies only with alpha awareness and exactly four channels; any other count is
    // filtered channel by channel as it is.
    const bool premultiply = alphaAware && channels == 4;
    const std::size_t sourcePixels = std::size_t{source.width} * source.height;
    std::vector<float> input(sourcePixels * channels);
    for (std::size_t p = 0; p < sourcePixels; ++p) {
        const std::uint8_t* pixel = &source.pixels[p * channels];
        const float alpha = premultiply ? pixel[3] / 255.0f : 1.0f;
        for (std::uint32_t k = 0; k < channels; ++k)
            input[p * channels + k] = (premultiply && k < 3) ? pixel[k] * alpha : pixel[k];
    }

    const Taps across = computeTaps(source.width, width, filter);
    // The intermediate is width x source.height, already resampled across but not down.
    std::vector<float> rows(std::size_t{width} * source.height * channels, 0.0f);
    for (std::uint32_t y = 0; y < source.height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            float* out = &rows[(std::size_t{y} * width + x) * channels];
            for (int t = 0; t < across.count[x]; ++t) {
                const float w = across.weights[std::size_t{x} * across.stride + t];
                const float* in = &input[(std::size_t{y} * source.width + across.first[x] + t) * channels];
                for (std::uint32_t k = 0; k < channels; ++k) out[k] += w * in[k];
            }
        }

    const Taps down = computeTaps(source.height, height, filter);
    Picture result{width, height, channels, std::vector<std::uint8_t>(std::size_t{width} * height * channels)};
    std::vector<float> sum(channels);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::fill(sum.begin(), sum.end(), 0.0f);
            for (int t = 0; t < down.count[y]; ++t) {
                const float w = down.weights[std::size_t{y} * down.stride + t];
                // Down pass: reads the same column x from down.count[y] consecutive intermediate
                // rows.
                const float* in = &rows[(std::size_t(down.first[y] + t) * width + x) * channels];
                for (std::uint32_t k = 0; k < channels; ++k) sum[k] += w * in[k];
            }
            std::uint8_t* out = &result.pixels[(std::size_t{y} * width + x) * channels];
            if (premultiply) {
                // Undoes the premultiplying: a colour sum of 64 with alpha 128 gives 64 * 255 /
                // 128, about 127.5, stored as 128.
                const float alpha = std::clamp(sum[3], 0.0f, 255.0f);
                for (int k = 0; k < 3; ++k)
                    out[k] = alpha > 0.0f ? toByte(sum[k] * 255.0f / alpha) : 0;
                out[3] = toByte(alpha);
            } else {
                for (std::uint32_t k = 0; k < channels; ++k) out[k] = toByte(sum[k]);
            }
        }
    return result;
}

}  // namespace nano
