/*
 * Recovers the exact alpha of nano's pictures by reading one model file twice: once as stored, and
 * once with the header's background replaced by the colour of equal luminance farthest from it.
 * Each composition is drawn by both composers. The per-pixel difference of the two results,
 * projected on the backgrounds' difference, gives alpha, and unblending the original picture by
 * that alpha gives the foreground colour. The rest builds test compositions across the model's
 * symbols, looks symbols up, and flood-fills from the border.
 */
#include "NanoAlpha.h"

#include "compose/CompositionColours.h"

#include <QPoint>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

constexpr std::size_t kBackgroundOffset = 20;

nano::Rgb rgbOf(std::uint32_t colour)
{
    // Splits 0xRRGGBB into 0–255 float channels and ignores the top byte; 0x336699 gives (51, 102,
    // 153).
    return {float(colour >> 16 & 0xFF), float(colour >> 8 & 0xFF), float(colour & 0xFF)};
}

// A background as far as can be from the model's own, of the same luminance:
// nano chooses a glyph's ink by its contrast with the background, so over
// this one every ink is the same as over the model's own.
std::uint32_t twinBackground(std::uint32_t own)
{
    // A candidate counts as the same luminance when its channel sum lies within this of the
    // original's.
    constexpr double kSameLuminance = 2e-5;
    // Luminance is a sum over the channels.
    std::array<std::array<double, 256>, 3> channelLuminance{};
    // The per-channel tables turn each of the 2^24 candidates below into three lookups instead of
    // a luminance call.
    for (int level = 0; level < 256; ++level) {
        channelLuminance[0][level] = nano::relativeLuminance({float(level), 0, 0});
        channelLuminance[1][level] = nano::relativeLuminance({0, float(level), 0});
        channelLuminance[2][level] = nano::relativeLuminance({0, 0, float(level)});
    }
    const int ownLevels[3] = {int(own >> 16 & 0xFF), int(own >> 8 & 0xFF), int(own & 0xFF)};
    const double luminance = nano::relativeLuminance(rgbOf(own));
    // Only a strictly greater distance replaces the best. With no other qualifying colour, the
    // original itself comes back; among equal distances, the first in ascending red, green, blue
    // order is kept.
    std::uint32_t best = own;
    int bestDistance = 0;
    for (int red = 0; red < 256; ++red)
        for (int green = 0; green < 256; ++green)
            for (int blue = 0; blue < 256; ++blue) {
                const double difference =
                    channelLuminance[0][red] + channelLuminance[1][green] + channelLuminance[2][blue] - luminance;
                const int distance = (red - ownLevels[0]) * (red - ownLevels[0]) +
                                     (green - ownLevels[1]) * (green - ownLevels[1]) +
                                     (blue - ownLevels[2]) * (blue - ownLevels[2]);
                if (std::abs(difference) <= kSameLuminance && distance > bestDistance) {
                    bestDistance = distance;
                    best = std::uint32_t(red) << 16 | std::uint32_t(green) << 8 | std::uint32_t(blue);
                }
            }
    return best;
}

} // namespace

// The model file's bytes: the header's background is changed before each
// reading of the model.
struct NanoAlpha::ModelFile {
    // Reads the whole file. A failed open leaves the stream neither good nor at its end, so it
    // throws. The 64-byte floor keeps the four bytes at kBackgroundOffset inside the buffer.
    explicit ModelFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
            throw std::runtime_error("cannot read the model " + path);
        if (bytes.size() < 64)
            throw std::runtime_error("cannot read the model " + path);
    }

    // The write stays in bytes, so a later read without a background sees the last colour written;
    // only a read before any write sees the file's own.
    nano::PartsModel read(std::optional<std::uint32_t> background)
    {
        if (background)
            std::memcpy(bytes.data() + kBackgroundOffset, &*background, sizeof(*background));
        std::string reason;
        std::optional<nano::PartsModel> model = nano::PartsModel::parse(bytes, reason);
        if (!model)
            throw std::runtime_error("the model is refused: " + reason);
        return std::move(*model);
    }

    std::vector<std::uint8_t> bytes;
};

// Members initialize in the header's declaration order. The file is loaded first and own_ is
// parsed before any write. twin_ then takes a background derived from own_'s, and the composers
// are built over the finished models.
NanoAlpha::NanoAlpha(const std::string& modelFile)
    : modelFile_(std::make_unique<ModelFile>(modelFile))
    , own_(modelFile_->read(std::nullopt))
    , twin_(modelFile_->read(twinBackground(own_.background())))
    , ownComposer_(own_)
    , twinComposer_(twin_)
{
}

NanoAlpha::~NanoAlpha() = default;

// Both composers return side × side pixels of three bytes each, drawn over the original and the
// twin background. spread is the squared length of the backgrounds' difference, the divisor that
// turns the projection below into 1 − alpha.
NanoAlpha::Icon NanoAlpha::compose(const nano::Composition& composition, int side)
{
    const std::vector<std::uint8_t> own = ownComposer_.composePicture(composition, side);
    const std::vector<std::uint8_t> twin = twinComposer_.composePicture(composition, side);
    const nano::Rgb ownBackground = rgbOf(own_.background());
    const nano::Rgb twinBackground = rgbOf(twin_.background());
    const double backgroundDifference[3] = {ownBackground.r - twinBackground.r, ownBackground.g - twinBackground.g,
                                            ownBackground.b - twinBackground.b};
    const double spread = backgroundDifference[0] * backgroundDifference[0] +
                          backgroundDifference[1] * backgroundDifference[1] +
                          backgroundDifference[2] * backgroundDifference[2];
    Icon icon{QImage(side, side, QImage::Format_RGB32), QImage(side, side, QImage::Format_ARGB32)};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Row-major RGB index: at side 4, pixel (2, 1) starts at (1 × 4 + 2) × 3 = 18.
            const std::size_t at = (std::size_t(y) * side + x) * 3;
            icon.picture.setPixel(x, y, qRgb(own[at], own[at + 1], own[at + 2]));
            // A pixel is alpha x colour + (1 - alpha) x background over either background, so the two
            // differ by (1 - alpha) x the backgrounds' difference (fitted over the channels).
            double shown = 0;
            for (int c = 0; c < 3; ++c)
                shown += (double(own[at + c]) - double(twin[at + c])) * backgroundDifference[c];
            // With backgrounds differing by (100, 0, 0), spread is 10000; a red difference of 25
            // between the pictures gives shown 2500 and alpha 0.75. Plain background gives alpha 0
            // and full cover gives 1, and the clamp absorbs rounding past either end.
            const double alpha = std::clamp(1.0 - shown / spread, 0.0, 1.0);
            const float ownBackgroundChannels[3] = {ownBackground.r, ownBackground.g, ownBackground.b};
            // Undoes the blend over the original background. With a background channel of 200, a
            // drawn 150 and alpha 0.5, (150 − 100) / 0.5 = 100. A fully transparent pixel gets
            // colour 0.
            const auto colour = [&](int c) {
                return alpha > 0 ? int(std::clamp(std::lround((own[at + c] - (1 - alpha) * ownBackgroundChannels[c]) /
                                                              alpha),
                                                  0L, 255L))
                                 : 0;
            };
            icon.truth.setPixel(x, y, qRgba(colour(0), colour(1), colour(2), int(std::lround(alpha * 255))));
        }
    return icon;
}

// Copies the composer's RGBA bytes, four per pixel, into the image unchanged, so the layer keeps
// the composer's own alpha.
QImage NanoAlpha::iconLayer(const nano::Composition& composition, int side)
{
    const std::vector<std::uint8_t> rgba = ownComposer_.composeLayer(composition, side, nano::PictureLayer::Icon);
    QImage layer(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::uint8_t* at = &rgba[(std::size_t(y) * side + x) * 4];
            layer.setPixel(x, y, qRgba(at[0], at[1], at[2], at[3]));
        }
    return layer;
}

// Sorts every symbol, in index order, into emoji (Colour kind), letters, outline or filled glyphs.
std::vector<nano::Composition> NanoAlpha::spread(int count) const
{
    // Symbols of every kind, spread over the model.
    std::vector<std::uint32_t> emoji, filled, outline, letters;
    for (std::uint32_t i = 0; i < own_.symbolCount(); ++i) {
        const nano::SymbolView symbol = own_.symbol(i);
        auto& kind = symbol.kind == nano::SymbolKind::Colour ? emoji
                     : symbol.kind == nano::SymbolKind::Letters ? letters
                     : symbol.outline                            ? outline
                                                                 : filled;
        kind.push_back(i);
    }
    std::vector<std::uint32_t> symbols;
    // Takes the middle of each of `wanted` equal slices: with 10 symbols and 4 wanted, the indices
    // are 10/8, 30/8, 50/8 and 70/8, that is 1, 3, 6 and 8. A kind smaller than wanted repeats
    // some, and an empty kind adds none.
    const auto take = [&](const std::vector<std::uint32_t>& kind, std::size_t wanted) {
        for (std::size_t k = 0; k < wanted && !kind.empty(); ++k)
            symbols.push_back(kind[(k * 2 + 1) * kind.size() / (wanted * 2)]);
    };
    take(emoji, 6);
    take(filled, 4);
    take(outline, 4);
    take(letters, 3);
    // A model with no symbols yields no compositions, whatever count is asked.
    if (symbols.empty())
        return {};

    // Shape, fill, tone and treatment run through their 48 combinations, the
    // 13 palettes beside them, so that every pair appears over 624 pictures.
    std::vector<nano::Composition> compositions;
    // Shape repeats every 4 pictures, fill every 8, tone every 16 and treatment every 48. Palette
    // cycles by the palette table's size and symbol by the chosen list's. Every fifth picture from
    // the third gets a badge seven symbols further on.
    for (int i = 0; i < count; ++i) {
        nano::Composition c;
        c.shape = static_cast<nano::TileShape>(i % 4);
        c.fill = static_cast<nano::TileFill>(i / 4 % 2);
        c.tone = static_cast<nano::Tone>(i / 8 % 2);
        c.treatment = static_cast<nano::Treatment>(i / 16 % 3);
        c.palette = static_cast<std::uint8_t>(i % nano::kPalettes.size());
        c.symbol = symbols[std::size_t(i) % symbols.size()];
        if (i % 5 == 2)
            c.badge = symbols[std::size_t(i + 7) % symbols.size()];
        // A tileless composition overrides its badge, fill, tone and treatment. A colour emoji
        // becomes a filled glyph when the model has one, and the palette steps forward, wrapping,
        // to the first with bareGlyph set.
        if (c.shape == nano::TileShape::None) {
            // As nano draws a symbol without a tile: a glyph, flat, in a clear
            // colour, with its long shadow, without a badge.
            if (own_.symbol(c.symbol).kind == nano::SymbolKind::Colour && !filled.empty())
                c.symbol = filled[std::size_t(i) % filled.size()];
            c.badge = nano::kNoBadge;
            c.fill = nano::TileFill::Flat;
            c.tone = nano::Tone::Dark;
            c.treatment = nano::Treatment::LongShadow;
            while (!nano::kPalettes[c.palette].bareGlyph)
                c.palette = static_cast<std::uint8_t>((c.palette + 1) % nano::kPalettes.size());
        }
        compositions.push_back(c);
    }
    return compositions;
}

// Linear scan, so the lowest index of the kind wins.
std::uint32_t NanoAlpha::firstSymbol(nano::SymbolKind kind) const
{
    for (std::uint32_t i = 0; i < own_.symbolCount(); ++i)
        if (own_.symbol(i).kind == kind)
            return i;
    throw std::runtime_error("the model has no symbol of the kind asked for");
}

// Kind, name and outline flag must all match; the lowest matching index is returned.
std::uint32_t NanoAlpha::symbolNamed(nano::SymbolKind kind, std::string_view name, bool outline) const
{
    for (std::uint32_t i = 0; i < own_.symbolCount(); ++i) {
        const nano::SymbolView symbol = own_.symbol(i);
        if (symbol.kind == kind && symbol.name == name && symbol.outline == outline)
            return i;
    }
    throw std::runtime_error("the model has no symbol " + std::string(name));
}

// Flood fill over pixels whose alpha is below 255, seeded from every border pixel and spreading to
// the four neighbours. Fully opaque pixels act as walls and stay false. The result is row-major, y
// × width + x.
std::vector<bool> NanoAlpha::outsideHoles(const QImage& truth)
{
    const int width = truth.width();
    const int height = truth.height();
    std::vector<bool> reached(size_t(width) * height, false);
    std::vector<QPoint> pending;
    const auto reach = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height || reached[size_t(y) * width + x] ||
            qAlpha(truth.pixel(x, y)) == 255)
            return;
        // Marking before pushing puts each pixel on the stack at most once. Corners seeded twice
        // cost nothing extra, and the stack never exceeds width × height entries.
        reached[size_t(y) * width + x] = true;
        pending.push_back({x, y});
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
        const QPoint at = pending.back();
        pending.pop_back();
        reach(at.x() - 1, at.y());
        reach(at.x() + 1, at.y());
        reach(at.x(), at.y() - 1);
        reach(at.x(), at.y() + 1);
    }
    return reached;
}
