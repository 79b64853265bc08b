/*
 * Moves an RGB icon's dominant hue to a named colour in two passes over the pixels. The first pass
 * skips background-coloured pixels, converts the rest to HSV and builds a 36-bin hue histogram
 * weighted by saturation times value. The second pass rewrites the pixels near the winning bin's
 * centre through target() and fromHsv(). When no bin clears its threshold, the drawn mid-tones are
 * tinted instead. Pixels of the background colour are never written.
 */
#include "Recolour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace nano {

namespace {

// Each bin spans 360 / 36 = 10 degrees, and bin k is centred at 10k + 5.
constexpr int kHueBins = 36;
constexpr double kHueReach = 35.0;       // degrees around the dominant hue that move with it
constexpr double kSaturatedFloor = 0.25;  // pixels below this saturation carry no hue

// Saturation and value are in 0..1 as toHsv produces them; target() may yield hues outside 0..360,
// which fromHsv wraps.
struct Hsv {
    double h;  // degrees, 0..360
    double s;
    double v;
};

// Standard hexcone conversion of one RGB triple. Grey pixels (range 0) get hue 0 and saturation 0,
// and black gets saturation 0 rather than dividing by a zero maximum.
Hsv toHsv(const std::uint8_t* rgb) {
    const double r = rgb[0] / 255.0, g = rgb[1] / 255.0, b = rgb[2] / 255.0;
    const double high = std::max({r, g, b});
    const double range = high - std::min({r, g, b});
    double h = 0.0;
    if (range > 0.0) {
        // Adding 6 before fmod folds negative results into range: for red 255, green 0, blue 51,
        // (0 - 0.2) / 1 + 6 = 5.8, giving hue 348.
        if (high == r) h = 60.0 * std::fmod((g - b) / range + 6.0, 6.0);
        else if (high == g) h = 60.0 * ((b - r) / range + 2.0);
        else h = 60.0 * ((r - g) / range + 4.0);
    }
    return {h, high > 0.0 ? range / high : 0.0, high};
}

void fromHsv(Hsv colour, std::uint8_t* rgb) {
    // The double fmod wraps any hue, negative ones included, into 0..360 before it is split into
    // six sectors: -7.5 becomes 352.5, which is sector 5.
    const double h = std::fmod(std::fmod(colour.h, 360.0) + 360.0, 360.0) / 60.0;
    const double s = std::clamp(colour.s, 0.0, 1.0);
    const double v = std::clamp(colour.v, 0.0, 1.0);
    const double chroma = v * s;
    const double x = chroma * (1.0 - std::abs(std::fmod(h, 2.0) - 1.0));
    // The % 6 keeps the row index within the six rows of parts.
    const int sector = static_cast<int>(h) % 6;
    const std::array<std::array<double, 3>, 6> parts = {{{chroma, x, 0}, {x, chroma, 0}, {0, chroma, x},
                                                         {0, x, chroma}, {x, 0, chroma}, {chroma, 0, x}}};
    // Adding v - chroma to every channel lifts the sector's pattern so that its largest channel
    // equals v.
    const double base = v - chroma;
    for (int k = 0; k < 3; ++k)
        rgb[k] = static_cast<std::uint8_t>(std::lround((parts[sector][k] + base) * 255.0));
}

// Shortest angle between two hues on the circle: 350 and 10 are 20 degrees apart, not 340.
double hueDistance(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

// background is packed 0x00RRGGBB, so k = 0, 1, 2 shift by 16, 8, 0 to pick red, green, blue. A
// pixel counts as background only when every channel is within 6 of it.
bool isBackground(const std::uint8_t* rgb, std::uint32_t background) {
    for (int k = 0; k < 3; ++k)
        if (std::abs(rgb[k] - static_cast<int>((background >> (16 - 8 * k)) & 0xFF)) > 6) return false;
    return true;
}

// The colour a pixel of the dominant hue takes; offset is its hue minus the dominant hue.
// Muted source hues (beige, slate) are made vivid enough to read as the colour.
Hsv target(ColourName colour, Hsv pixel, double offset) {
    // Saturation grows from 0.45 for greyish pixels to 1 for fully saturated ones, so a pixel at
    // saturation 0.2 gets 0.56.
    const double vivid = 0.45 + 0.55 * pixel.s;
    switch (colour) {
        case ColourName::Red: return {0.0 + offset, vivid, pixel.v};
        case ColourName::Orange: return {28.0 + offset, vivid, pixel.v};
        case ColourName::Yellow: return {52.0 + offset, vivid, std::max(pixel.v, 0.8)};
        case ColourName::Green: return {125.0 + offset, vivid, pixel.v};
        case ColourName::Blue: return {215.0 + offset, vivid, pixel.v};
        case ColourName::Purple: return {280.0 + offset, vivid, pixel.v};
        case ColourName::Pink: return {330.0 + offset, 0.25 + 0.3 * pixel.s, 0.6 + 0.4 * pixel.v};
        case ColourName::Brown: return {28.0 + offset, std::max(pixel.s, 0.6), pixel.v * 0.55};
        // The neutral colours keep the pixel's own hue, drop most or all saturation and ignore
        // offset, so only brightness carries the shading: black scales value to a quarter, and
        // white lifts it into 0.88..1.
        case ColourName::Black: return {pixel.h, 0.0, pixel.v * 0.25};
        case ColourName::White: return {pixel.h, pixel.s * 0.08, 0.88 + 0.12 * pixel.v};
        case ColourName::Grey: return {pixel.h, 0.0, pixel.v};
    }
    // Reached only for a value outside the listed enumerators; the pixel is then returned
    // unchanged.
    return pixel;
}

}  // namespace

void recolourDominantHue(std::uint8_t* rgb, std::size_t pixels, ColourName colour,
                         std::uint32_t background) {
    // First pass: each saturated, not too dark pixel adds saturation times value to its bin, so
    // vivid pixels decide the dominant hue more than pale or dark ones.
    std::array<double, kHueBins> histogram{};
    // Counts every non-background pixel, saturated or not; it scales the threshold below.
    std::size_t drawn = 0;
    for (std::size_t p = 0; p < pixels; ++p) {
        const std::uint8_t* pixel = rgb + p * 3;
        if (isBackground(pixel, background)) continue;
        ++drawn;
        const Hsv hsv = toHsv(pixel);
        if (hsv.s >= kSaturatedFloor && hsv.v > 0.15)
            histogram[static_cast<int>(hsv.h / (360.0 / kHueBins)) % kHueBins] += hsv.s * hsv.v;
    }
    const auto dominantBin = std::max_element(histogram.begin(), histogram.end());
    // The winning bin must hold more weight than 3% of the drawn pixel count. With 1000 drawn
    // pixels it needs over 30, for example 31 pixels at full saturation and value. With no drawn
    // pixels every bin is 0, so this is false.
    const bool hasHue = *dominantBin > 0.03 * static_cast<double>(drawn);
    // Bin centre in degrees: bin 21 gives (21 + 0.5) * 10 = 215.
    const double dominant = (dominantBin - histogram.begin() + 0.5) * (360.0 / kHueBins);

    for (std::size_t p = 0; p < pixels; ++p) {
        std::uint8_t* pixel = rgb + p * 3;
        if (isBackground(pixel, background)) continue;
        Hsv hsv = toHsv(pixel);
        if (hasHue) {
            // Pixels below saturation 0.15, which is looser than the 0.25 used for counting, or
            // more than 35 degrees from the dominant hue are left as they are, so other colours in
            // the icon survive.
            if (hsv.s < kSaturatedFloor * 0.6 || hueDistance(hsv.h, dominant) > kHueReach) continue;
            double offset = hsv.h - dominant;
            // Wraps the offset into -180..180: a pixel at 5 degrees around a dominant 355 gets
            // +10, not -350.
            if (offset > 180.0) offset -= 360.0;
            if (offset < -180.0) offset += 360.0;
            // Halving the offset narrows the hue spread around the target. With dominant 215 and
            // colour Red, a pixel at 235 becomes hue 10, and one at 200 becomes -7.5, which
            // fromHsv wraps to 352.5.
            fromHsv(target(colour, hsv, offset * 0.5), pixel);
        } else if (hsv.v > 0.15 && hsv.v < 0.97) {
            // No hue to move: tint the drawn shades.
            hsv.s = 0.2;
            // With saturation forced to 0.2, every tinted pixel gets the same strength of colour.
            // Near-black pixels (value 0.15 or less) and near-white ones (0.97 or more) keep their
            // look.
            fromHsv(target(colour, hsv, 0.0), pixel);
        }
    }
}

}  // namespace nano
