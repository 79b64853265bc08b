#include "BackgroundTransparency.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Pixels within this many levels of the background in every channel are the
// background itself (a generated picture's noise) and become fully transparent.
constexpr int NoiseLevels = 3;
// The border region grows through pixels whose un-blended alpha is below this:
// the faint side of anti-aliased edges and soft shadows, not the picture itself.
constexpr float RegionAlphaLimit = 0.5f;

std::array<int, 3> channels(QRgb pixel) { return {qRed(pixel), qGreen(pixel), qBlue(pixel)}; }

QRgb borderColour(const QImage& image)
{
    const int width = image.width();
    const int height = image.height();
    std::array<std::vector<int>, 3> values;
    const auto take = [&](int x, int y) {
        const std::array<int, 3> pixel = channels(image.pixel(x, y));
        for (size_t c = 0; c < 3; ++c)
            values[c].push_back(pixel[c]);
    };
    for (int x = 0; x < width; ++x) {
        take(x, 0);
        if (height > 1)
            take(x, height - 1);
    }
    for (int y = 1; y + 1 < height; ++y) {
        take(0, y);
        if (width > 1)
            take(width - 1, y);
    }
    std::array<int, 3> median{};
    for (size_t c = 0; c < 3; ++c) {
        auto middle = values[c].begin() + values[c].size() / 2;
        std::nth_element(values[c].begin(), middle, values[c].end());
        median[c] = *middle;
    }
    return qRgb(median[0], median[1], median[2]);
}

bool isNoise(QRgb pixel, QRgb background)
{
    const std::array<int, 3> p = channels(pixel);
    const std::array<int, 3> b = channels(background);
    for (size_t c = 0; c < 3; ++c)
        if (std::abs(p[c] - b[c]) > NoiseLevels)
            return false;
    return true;
}

// The smallest alpha for which pixel = alpha * foreground + (1 - alpha) * background
// has every foreground channel within 0..255.
float coverage(QRgb pixel, QRgb background)
{
    if (isNoise(pixel, background))
        return 0.0f;
    const std::array<int, 3> p = channels(pixel);
    const std::array<int, 3> b = channels(background);
    float alpha = 0.0f;
    for (size_t c = 0; c < 3; ++c) {
        if (p[c] > b[c])
            alpha = std::max(alpha, float(p[c] - b[c]) / float(255 - b[c]));
        else if (p[c] < b[c])
            alpha = std::max(alpha, float(b[c] - p[c]) / float(b[c]));
    }
    return alpha;
}

QRgb unblended(QRgb pixel, QRgb background, float alpha)
{
    if (alpha <= 0.0f)
        return background & RGB_MASK;
    const std::array<int, 3> p = channels(pixel);
    const std::array<int, 3> b = channels(background);
    std::array<int, 3> foreground{};
    for (size_t c = 0; c < 3; ++c)
        foreground[c] = std::clamp(int(std::lround(float(b[c]) + float(p[c] - b[c]) / alpha)), 0, 255);
    const int keptAlpha = int(std::lround(alpha * float(qAlpha(pixel))));
    return qRgba(foreground[0], foreground[1], foreground[2], keptAlpha);
}

// The pixels joined to the border through pixels of coverage below the limit.
std::vector<bool> borderRegion(const std::vector<float>& alphas, int width, int height)
{
    std::vector<bool> region(alphas.size(), false);
    std::vector<int> pending;
    const auto reach = [&](int x, int y) {
        const int i = y * width + x;
        if (!region[i] && alphas[i] < RegionAlphaLimit) {
            region[i] = true;
            pending.push_back(i);
        }
    };
    for (int x = 0; x < width; ++x) {
        reach(x, 0);
        reach(x, height - 1);
    }
    for (int y = 0; y < height; ++y) {
        reach(0, y);
        reach(width - 1, y);
    }
    while (!pending.empty()) {
        const int i = pending.back();
        pending.pop_back();
        const int x = i % width;
        const int y = i / width;
        if (x > 0)
            reach(x - 1, y);
        if (x + 1 < width)
            reach(x + 1, y);
        if (y > 0)
            reach(x, y - 1);
        if (y + 1 < height)
            reach(x, y + 1);
    }
    return region;
}

bool touchesRegion(const std::vector<bool>& region, int width, int height, int x, int y)
{
    for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny)
        for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx)
            if (region[ny * width + nx])
                return true;
    return false;
}

} // namespace

QImage WithTransparentBackground(const QImage& bitmap)
{
    QImage result = bitmap.convertToFormat(QImage::Format_ARGB32);
    if (result.isNull())
        return result;
    const int width = result.width();
    const int height = result.height();
    const QRgb background = borderColour(result);

    std::vector<float> alphas(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(result.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alphas[size_t(y) * width + x] = coverage(row[x], background);
    }
    const std::vector<bool> region = borderRegion(alphas, width, height);

    for (int y = 0; y < height; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x)
            if (touchesRegion(region, width, height, x, y))
                row[x] = unblended(row[x], background, alphas[size_t(y) * width + x]);
    }
    return result;
}
