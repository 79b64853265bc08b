/*
 * Makes the plain background of a picture transparent. The background colour is the per-channel
 * median of the border pixels. A flood fill from the border over pixels within BackgroundTolerance
 * marks the background, which is cleared. Each remaining pixel touching it gets an alpha and a
 * colour that undo its blend with the background, so antialiased edges keep no halo.
 * BackgroundColourOf exposes the same colour, and DrawnOver does the reverse, compositing onto a
 * flat colour.
 */
#include "BackgroundTransparency.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace {

// A pixel within this many levels (in every channel) of the background colour
// is background, when joined to the border through such pixels.
constexpr int BackgroundTolerance = 12;

int distance(QRgb a, QRgb b)
{
    // The largest difference over the three channels, with alpha ignored.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

int median(std::vector<int>& values)
{
    // Reorders the vector; for an even count this picks the upper of the two middle values.
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

QRgb borderMedian(const QImage& source)
{
    std::array<std::vector<int>, 3> channels;
    const auto add = [&](int x, int y) {
        const QRgb pixel = source.pixel(x, y);
        channels[0].push_back(qRed(pixel));
        channels[1].push_back(qGreen(pixel));
        channels[2].push_back(qBlue(pixel));
    };
    const int w = source.width(), h = source.height();
    // Each border pixel is added once: a 4 x 3 picture gives 4 + 4 + 2 = 10 samples, and a one-row
    // picture adds its row only once.
    for (int x = 0; x < w; ++x) {
        add(x, 0);
        if (h > 1)
            add(x, h - 1);
    }
    for (int y = 1; y < h - 1; ++y) {
        add(0, y);
        if (w > 1)
            add(w - 1, y);
    }
    return qRgb(median(channels[0]), median(channels[1]), median(channels[2]));
}

// The pixels of the background colour joined to the border (4-neighbours).
std::vector<bool> floodedBackground(const QImage& source, QRgb background)
{
    const int w = source.width(), h = source.height();
    // One flag per pixel in row order. The fill uses an explicit stack instead of recursion.
    std::vector<bool> flooded(std::size_t(w) * h, false);
    std::vector<int> pending;
    const auto visit = [&](int x, int y) {
        const std::size_t p = std::size_t(y) * w + x;
        // Flagged when pushed, so a pixel enters the stack at most once, even when it is reached
        // from several sides or seeded twice as a corner.
        if (!flooded[p] && distance(source.pixel(x, y), background) <= BackgroundTolerance) {
            flooded[p] = true;
            pending.push_back(int(p));
        }
    };
    for (int x = 0; x < w; ++x) {
        visit(x, 0);
        visit(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        visit(0, y);
        visit(w - 1, y);
    }
    while (!pending.empty()) {
        const int p = pending.back();
        pending.pop_back();
        const int x = p % w, y = p / w;
        if (x > 0)
            visit(x - 1, y);
        if (x + 1 < w)
            visit(x + 1, y);
        if (y > 0)
            visit(x, y - 1);
        if (y + 1 < h)
            visit(x, y + 1);
    }
    return flooded;
}

// A rim pixel as a blend of the background and the colour further inside:
// its alpha is how far it stands from the background against that colour.
QRgb unblended(QRgb pixel, QRgb inside, QRgb background)
{
    const int span = distance(inside, background);
    // The inside colour is too close to the background to measure a blend against, so the pixel
    // stays.
    if (span <= BackgroundTolerance)
        return pixel;
    const double alpha = std::min(1.0, double(distance(pixel, background)) / span);
    const auto channel = [&](int value, int ground) {
        // Inverts pixel = ground + alpha (colour - ground). On white with red inside, (255, 128,
        // 128) gets alpha 127/255 and becomes red at alpha 127.
        return std::clamp(int(ground + (value - ground) / alpha + 0.5), 0, 255);
    };
    return qRgba(channel(qRed(pixel), qRed(background)), channel(qGreen(pixel), qGreen(background)),
                 channel(qBlue(pixel), qBlue(background)), int(alpha * qAlpha(pixel) + 0.5));
}

} // namespace

QImage WithTransparentBackground(const QImage& bitmap)
{
    QImage result = bitmap.convertToFormat(QImage::Format_ARGB32);
    if (result.isNull())
        return result;
    // source keeps the original pixels while result is written, so rim pixels are measured against
    // unmodified neighbours.
    const QImage source = result;
    const QRgb background = borderMedian(source);
    const std::vector<bool> flooded = floodedBackground(source, background);
    const int w = source.width(), h = source.height();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (flooded[std::size_t(y) * w + x]) {
                // Cleared to alpha 0, keeping the background's colour under it.
                row[x] = background & RGB_MASK;
                continue;
            }
            // A rim pixel touches the cleared background; the colour inside is
            // its neighbour furthest from the background.
            bool rim = false;
            QRgb inside = source.pixel(x, y);
            // Rim detection looks at all 8 neighbours, although the flood spreads over only 4.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    if (flooded[std::size_t(ny) * w + nx])
                        rim = true;
                    else if (distance(source.pixel(nx, ny), background) > distance(inside, background))
                        inside = source.pixel(nx, ny);
                }
            if (rim)
                row[x] = unblended(source.pixel(x, y), inside, background);
        }
    }
    return result;
}

QRgb BackgroundColourOf(const QImage& bitmap)
{
    const QImage source = bitmap.convertToFormat(QImage::Format_ARGB32);
    // An empty or unconvertible picture gives black.
    return source.isNull() ? qRgb(0, 0, 0) : borderMedian(source);
}

QImage DrawnOver(const QImage& bitmap, QRgb colour)
{
    QImage flat(bitmap.size(), QImage::Format_RGB32);
    // The bitmap is painted over an opaque fill, so the result has no transparency left.
    flat.fill(colour);
    QPainter painter(&flat);
    painter.drawImage(0, 0, bitmap);
    // Painting is ended before the image the painter works on is returned.
    painter.end();
    return flat;
}
