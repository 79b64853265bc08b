/*
 * Derives a dark and a tinted variant of an icon from its layers, working in linear light.
 * DarkVariant takes alpha from the monochrome layer and colour from the foreground. It lifts each
 * colour that is too dark just far enough to reach the least contrast against the dark ground.
 * TintedVariant turns that result into opaque grey, stretched so the lightest solid ink is white.
 * Both rely on the shared sRGB decoding table and relative luminance in the anonymous namespace.
 */
#include "AppearanceVariants.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// sRGB bytes to linear light, and back.
const std::array<double, 256>& linearOfByte()
{
    // Built once on first use: the 256 decoded sRGB values.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> values{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            values[i] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return values;
    }();
    return table;
}

int byteOfLinear(double linear)
{
    // Clamped first, so mixed values slightly past 0 or 1 still give a valid byte.
    const double c = std::clamp(linear, 0.0, 1.0);
    const double encoded = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return int(std::lround(encoded * 255));
}

double luminance(QRgb colour)
{
    const auto& linear = linearOfByte();
    // Relative luminance from linear channels: 0 for black, 1 for white.
    return 0.2126 * linear[qRed(colour)] + 0.7152 * linear[qGreen(colour)] + 0.0722 * linear[qBlue(colour)];
}

// The luminance a colour needs for the least contrast against the ground, and a little
// more, so that rounding to bytes keeps it there.
double leastLuminance()
{
    constexpr double margin = 0.002;
    // Contrast is (L1 + 0.05) / (L2 + 0.05). Solving for a ratio of 3 against 0x2A2A2A, whose
    // luminance is about 0.023, gives about 0.170, and the margin makes it about 0.172.
    return DarkVariantLeastContrast * (luminance(DarkVariantGround) + 0.05) - 0.05 + margin;
}

// The colour mixed with white in linear light just far enough to reach the luminance.
QRgb lightened(QRgb colour, double least)
{
    const double own = luminance(colour);
    if (own >= least)
        return colour;
    // Luminance is linear in the channels, so moving each channel a fraction t towards white gives
    // own + t (1 - own), and t is solved from that. own is below least, which is below 1, so the
    // divisor is positive. Pure black becomes about (115, 115, 115).
    const double towardsWhite = (least - own) / (1 - own);
    const auto& linear = linearOfByte();
    const auto channel = [&](int byte) { return byteOfLinear(linear[byte] + towardsWhite * (1 - linear[byte])); };
    return qRgb(channel(qRed(colour)), channel(qGreen(colour)), channel(qBlue(colour)));
}

} // namespace

QImage DarkVariant(const QImage& foreground, const QImage& monochrome)
{
    const QImage colours = foreground.convertToFormat(QImage::Format_ARGB32);
    const QImage ink = monochrome.convertToFormat(QImage::Format_ARGB32);
    QImage dark(colours.size(), QImage::Format_ARGB32);
    const double least = leastLuminance();
    QHash<QRgb, QRgb> lighter; // a symbol has few colours, an emoji's edges some more
    for (int y = 0; y < dark.height(); ++y) {
        const QRgb* colourRow = reinterpret_cast<const QRgb*>(colours.constScanLine(y));
        const QRgb* inkRow = reinterpret_cast<const QRgb*>(ink.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(dark.scanLine(y));
        for (int x = 0; x < dark.width(); ++x) {
            const int alpha = qAlpha(inkRow[x]);
            if (alpha == 0) {
                out[x] = qRgba(0, 0, 0, 0);
                continue;
            }
            // Made opaque for the cache key and the lightening, so the foreground's own alpha is
            // ignored; the ink's alpha is put on afterwards.
            const QRgb colour = colourRow[x] | 0xFF000000;
            auto found = lighter.constFind(colour);
            if (found == lighter.constEnd())
                found = lighter.insert(colour, lightened(colour, least));
            out[x] = (*found & 0x00FFFFFF) | QRgb(alpha) << 24;
        }
    }
    return dark;
}

QImage TintedVariant(const QImage& dark)
{
    const QImage source = dark.convertToFormat(QImage::Format_ARGB32);
    double lightest = 0;
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x)
            if (qAlpha(row[x]) >= 128)
                lightest = std::max(lightest, luminance(row[x]));
    }
    // A lightest luminance of 0.5 gives a stretch of 2.
    const double stretch = lightest > 0 ? 1 / lightest : 1;
    QImage tinted(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // Over black, as the picture's alpha composes.
            const int grey = byteOfLinear(std::min(1.0, luminance(row[x]) * stretch)) * qAlpha(row[x]) / 255;
            out[x] = qRgb(grey, grey, grey);
        }
    }
    return tinted;
}
