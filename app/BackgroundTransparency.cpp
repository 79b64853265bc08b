#include "BackgroundTransparency.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Pixels this close to the background in every channel are the background
// itself and become fully transparent: at least MinNoiseLevels, more when the
// border is noisy, as a generated picture's is, but never above MaxNoiseLevels.
constexpr int MinNoiseLevels = 3;
constexpr int MaxNoiseLevels = 12;
// Coverage (the colour-to-alpha alpha) below which a pixel joined to the
// background always belongs to it.
constexpr float FaintCoverage = 0.05f;
// Above this the picture starts; shadows and anti-aliased edges stay below it.
constexpr float PictureCoverage = 0.5f;
// The least rise in coverage towards a neighbour that counts as a slope.
constexpr float SlopeRise = 0.01f;
// How far the nearest picture pixel is looked for, in pixels each way.
constexpr int PictureReach = 2;
// How far a pixel may lie from the blend of the background and a nearby
// picture pixel and still count as that blend, in levels per channel.
constexpr int BlendLevels = 12;

using Rgb = std::array<int, 3>;

Rgb channels(QRgb pixel) { return {qRed(pixel), qGreen(pixel), qBlue(pixel)}; }

struct BorderBackground {
    QRgb colour;
    int noiseLevels;
};

int medianOf(std::vector<int>& values)
{
    auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The per-channel median of the border pixels, and twice their median distance
// from it on top of the least noise allowance.
BorderBackground borderBackground(const QImage& image)
{
    const int width = image.width();
    const int height = image.height();
    std::vector<Rgb> border;
    for (int x = 0; x < width; ++x) {
        border.push_back(channels(image.pixel(x, 0)));
        if (height > 1)
            border.push_back(channels(image.pixel(x, height - 1)));
    }
    for (int y = 1; y + 1 < height; ++y) {
        border.push_back(channels(image.pixel(0, y)));
        if (width > 1)
            border.push_back(channels(image.pixel(width - 1, y)));
    }
    Rgb median{};
    std::vector<int> values(border.size());
    for (size_t c = 0; c < 3; ++c) {
        std::transform(border.begin(), border.end(), values.begin(), [c](const Rgb& pixel) { return pixel[c]; });
        median[c] = medianOf(values);
    }
    std::transform(border.begin(), border.end(), values.begin(), [&](const Rgb& pixel) {
        return std::max({std::abs(pixel[0] - median[0]), std::abs(pixel[1] - median[1]),
                         std::abs(pixel[2] - median[2])});
    });
    const int noise = std::clamp(MinNoiseLevels + 2 * medianOf(values), MinNoiseLevels, MaxNoiseLevels);
    return {qRgb(median[0], median[1], median[2]), noise};
}

// The smallest alpha for which pixel = alpha * foreground + (1 - alpha) * background
// has every foreground channel within 0..255.
float coverage(QRgb pixel, const BorderBackground& background)
{
    const Rgb p = channels(pixel);
    const Rgb b = channels(background.colour);
    bool noise = true;
    float alpha = 0.0f;
    for (size_t c = 0; c < 3; ++c) {
        noise = noise && std::abs(p[c] - b[c]) <= background.noiseLevels;
        if (p[c] > b[c])
            alpha = std::max(alpha, float(p[c] - b[c]) / float(255 - b[c]));
        else if (p[c] < b[c])
            alpha = std::max(alpha, float(b[c] - p[c]) / float(b[c]));
    }
    return noise ? 0.0f : alpha;
}

class Unblender {
public:
    explicit Unblender(const QImage& image)
        : FImage(image)
        , FWidth(image.width())
        , FHeight(image.height())
        , FBorder(borderBackground(image))
        , FCoverage(size_t(FWidth) * FHeight)
        , FRegion(FCoverage.size(), false)
    {
        for (int y = 0; y < FHeight; ++y)
            for (int x = 0; x < FWidth; ++x)
                FCoverage[index(x, y)] = coverage(pixel(x, y), FBorder);
        FillBorderRegion();
    }

    // The pixel with the region cleared: region pixels and those beside it are
    // un-blended against the background, everything else is kept.
    QRgb Result(int x, int y) const
    {
        if (!Near(x, y, 1, [this](int nx, int ny) { return FRegion[index(nx, ny)]; }))
            return pixel(x, y);
        const float alpha = Alpha(x, y);
        if (alpha >= 1.0f)
            return pixel(x, y);
        if (alpha <= 0.0f)
            return FBorder.colour & RGB_MASK;
        const Rgb p = channels(pixel(x, y));
        const Rgb b = channels(FBorder.colour);
        Rgb foreground{};
        for (size_t c = 0; c < 3; ++c)
            foreground[c] = std::clamp(int(std::lround(float(b[c]) + float(p[c] - b[c]) / alpha)), 0, 255);
        const int keptAlpha = int(std::lround(alpha * float(qAlpha(pixel(x, y)))));
        return qRgba(foreground[0], foreground[1], foreground[2], keptAlpha);
    }

private:
    size_t index(int x, int y) const { return size_t(y) * FWidth + x; }
    QRgb pixel(int x, int y) const { return FImage.pixel(x, y); }

    template <typename Test>
    bool Near(int x, int y, int reach, Test test) const
    {
        for (int ny = std::max(0, y - reach); ny <= std::min(FHeight - 1, y + reach); ++ny)
            for (int nx = std::max(0, x - reach); nx <= std::min(FWidth - 1, x + reach); ++nx)
                if (test(nx, ny))
                    return true;
        return false;
    }

    // A pixel below the picture's coverage with a neighbour of clearly more: part
    // of an anti-aliased edge or a shadow rising towards the picture, not the
    // inside of a flat area.
    bool OnSlope(int x, int y) const
    {
        const float here = FCoverage[index(x, y)];
        return here < PictureCoverage && Near(x, y, 1, [&](int nx, int ny) {
                   return FCoverage[index(nx, ny)] > here + SlopeRise;
               });
    }

    // The region joined to the border through faint pixels and slopes.
    void FillBorderRegion()
    {
        std::vector<int> pending;
        const auto reach = [&](int x, int y) {
            const size_t i = index(x, y);
            if (!FRegion[i] && (FCoverage[i] < FaintCoverage || OnSlope(x, y))) {
                FRegion[i] = true;
                pending.push_back(int(i));
            }
        };
        for (int x = 0; x < FWidth; ++x) {
            reach(x, 0);
            reach(x, FHeight - 1);
        }
        for (int y = 0; y < FHeight; ++y) {
            reach(0, y);
            reach(FWidth - 1, y);
        }
        while (!pending.empty()) {
            const int i = pending.back();
            pending.pop_back();
            const int x = i % FWidth;
            const int y = i / FWidth;
            if (x > 0)
                reach(x - 1, y);
            if (x + 1 < FWidth)
                reach(x + 1, y);
            if (y > 0)
                reach(x, y - 1);
            if (y + 1 < FHeight)
                reach(x, y + 1);
        }
    }

    // Colour-to-alpha against the background, measured against the colour of the
    // nearest picture pixel when the pixel is a blend of the two: an edge pixel
    // of a light picture then keeps the picture's colour at its true coverage.
    float Alpha(int x, int y) const
    {
        const float own = FCoverage[index(x, y)];
        float picture = 0.0f;
        Near(x, y, PictureReach, [&](int nx, int ny) {
            const float candidate = FCoverage[index(nx, ny)];
            if (!FRegion[index(nx, ny)] && candidate > picture && candidate >= own &&
                IsBlendOf(pixel(x, y), pixel(nx, ny), own / candidate))
                picture = candidate;
            return false;
        });
        return picture > 0.0f ? std::min(1.0f, own / picture) : own;
    }

    bool IsBlendOf(QRgb mixed, QRgb picture, float alpha) const
    {
        const Rgb m = channels(mixed);
        const Rgb p = channels(picture);
        const Rgb b = channels(FBorder.colour);
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(float(m[c]) - (float(b[c]) + alpha * float(p[c] - b[c]))) > float(BlendLevels))
                return false;
        return true;
    }

    const QImage& FImage;
    int FWidth;
    int FHeight;
    BorderBackground FBorder;
    std::vector<float> FCoverage;
    std::vector<bool> FRegion;
};

} // namespace

QImage WithTransparentBackground(const QImage& bitmap)
{
    const QImage source = bitmap.convertToFormat(QImage::Format_ARGB32);
    if (source.isNull())
        return source;
    const Unblender unblender(source);
    QImage result(source.size(), QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            row[x] = unblender.Result(x, y);
    }
    return result;
}

QRgb BackgroundColourOf(const QImage& bitmap)
{
    const QImage source = bitmap.convertToFormat(QImage::Format_ARGB32);
    return source.isNull() ? qRgb(0, 0, 0) : borderBackground(source).colour;
}

QImage DrawnOver(const QImage& bitmap, QRgb colour)
{
    QImage flat(bitmap.size(), QImage::Format_RGB32);
    flat.fill(colour);
    QPainter painter(&flat);
    painter.drawImage(0, 0, bitmap);
    painter.end();
    return flat;
}
