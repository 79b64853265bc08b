#include "Composer.h"

#include "LatentEncoder.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace nano {

namespace {

constexpr int kFull = 0;
constexpr int kLatent = 1;
constexpr float kSoftShadowOpacity = 0.30f;
constexpr float kLongShadowOpacity = 0.20f;
constexpr float kLongShadowFade = 0.975f;

// Geometry in sixteenths of the picture side: left/top edge and size.
struct Box {
    int at;
    int size;
};
constexpr Box kTile{1, 14};

Box placementBox(Placement placement) {
    switch (placement) {
        case Placement::Alone: return {2, 12};
        case Placement::OnTile: return {3, 10};
        case Placement::BesideBadge: return {2, 9};
        case Placement::Badge: return {9, 5};
    }
    return {3, 10};
}
constexpr Box kBadgeDisc{8, 7};

Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

bool isPale(const Palette& palette) {
    return 0.3f * palette.base.r + 0.59f * palette.base.g + 0.11f * palette.base.b > 200.0f;
}

// The tile's colours at its top left and bottom right corners.
std::pair<Rgb, Rgb> tileColours(const Composition& composition) {
    const Palette& palette = kPalettes[composition.palette];
    Rgb plain = palette.base;
    if (composition.tone == Tone::Light) plain = isPale(palette) ? Rgb{236, 239, 241} : mix(palette.base, kWhite, 0.74f);
    if (composition.fill == TileFill::Flat) return {plain, plain};
    if (composition.tone == Tone::Light) return {mix(plain, kWhite, 0.5f), mix(plain, palette.base, 0.12f)};
    return {mix(plain, kWhite, 0.25f), mix(plain, kBlack, 0.22f)};
}

Rgb glyphColour(const Composition& composition) {
    const Palette& palette = kPalettes[composition.palette];
    if (composition.shape != TileShape::None && composition.tone == Tone::Dark) return palette.onBase;
    return isPale(palette) ? palette.onBase : palette.base;
}

// The badge's disc and its glyph: the contrary of the main glyph's tile.
std::pair<Rgb, Rgb> badgeColours(const Composition& composition) {
    const Palette& palette = kPalettes[composition.palette];
    const Rgb coloured = isPale(palette) ? palette.onBase : palette.base;
    if (composition.shape != TileShape::None && composition.tone == Tone::Dark) return {kWhite, coloured};
    return {coloured, kWhite};
}

// Area-average resize of a square picture with channels interleaved values.
std::vector<float> areaResize(const std::vector<float>& source, int from, int to, int channels) {
    if (from == to) return source;
    // Weights of source pixels for each target pixel along one axis.
    struct Tap {
        int index;
        float weight;
    };
    std::vector<std::vector<Tap>> taps(to);
    const double step = static_cast<double>(from) / to;
    for (int t = 0; t < to; ++t) {
        const double start = t * step, end = (t + 1) * step;
        for (int s = static_cast<int>(start); s < std::min<double>(from, std::ceil(end)); ++s) {
            const double overlap = std::min<double>(end, s + 1) - std::max<double>(start, s);
            if (overlap > 0) taps[t].push_back({s, static_cast<float>(overlap / step)});
        }
    }
    std::vector<float> rows(std::size_t(to) * from * channels, 0.0f);
    for (int y = 0; y < to; ++y)
        for (const Tap& tap : taps[y])
            for (int k = 0; k < from * channels; ++k)
                rows[(std::size_t(y) * from) * channels + k] += tap.weight * source[(std::size_t(tap.index) * from) * channels + k];
    std::vector<float> result(std::size_t(to) * to * channels, 0.0f);
    for (int y = 0; y < to; ++y)
        for (int x = 0; x < to; ++x)
            for (const Tap& tap : taps[x])
                for (int c = 0; c < channels; ++c)
                    result[(std::size_t(y) * to + x) * channels + c] +=
                        tap.weight * rows[(std::size_t(y) * from + tap.index) * channels + c];
    return result;
}

// Coverage of a shape centred in a box of the picture, by 4 x 4 samples a pixel.
// inside() takes coordinates in -1..1 across the box.
template <typename Inside>
std::vector<float> shapeCoverage(int side, Box box, Inside inside) {
    const double unit = side / 16.0;
    const double left = box.at * unit, size = box.size * unit;
    std::vector<float> alpha(std::size_t(side) * side, 0.0f);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const double u = ((x + (sx + 0.5) / 4.0) - left) / size * 2.0 - 1.0;
                    const double v = ((y + (sy + 0.5) / 4.0) - left) / size * 2.0 - 1.0;
                    hits += std::abs(u) <= 1.0 && std::abs(v) <= 1.0 && inside(std::abs(u), std::abs(v));
                }
            alpha[std::size_t(y) * side + x] = hits / 16.0f;
        }
    return alpha;
}

std::vector<float> boxBlur(const std::vector<float>& alpha, int side, int radius) {
    std::vector<float> across(alpha.size()), result(alpha.size());
    const float scale = 1.0f / (2 * radius + 1);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            float sum = 0;
            for (int d = -radius; d <= radius; ++d) {
                const int at = x + d;
                if (at >= 0 && at < side) sum += alpha[std::size_t(y) * side + at];
            }
            across[std::size_t(y) * side + x] = sum * scale;
        }
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            float sum = 0;
            for (int d = -radius; d <= radius; ++d) {
                const int at = y + d;
                if (at >= 0 && at < side) sum += across[std::size_t(at) * side + x];
            }
            result[std::size_t(y) * side + x] = sum * scale;
        }
    return result;
}

}  // namespace

Composer::Composer(const PartsModel& model)
    : model_(model), side_(model.pictureSide()), latentSide_(model.latentSide()),
      background_{static_cast<float>((model.background() >> 16) & 0xFF),
                  static_cast<float>((model.background() >> 8) & 0xFF),
                  static_cast<float>(model.background() & 0xFF)} {
    const int side = static_cast<int>(side_);
    const auto roundedSquare = [](double u, double v) {
        constexpr double r = 0.44;  // corner radius, of the half side
        if (u <= 1 - r || v <= 1 - r) return true;
        const double du = u - (1 - r), dv = v - (1 - r);
        return du * du + dv * dv <= r * r;
    };
    // t^4.5 as t^4 sqrt(t) at a fraction of pow's cost at start-up; no sample of a picture up to
    // 1024 pixels a side changes sides of the edge.
    const auto power4Point5 = [](double t) {
        const double square = t * t;
        return square * square * std::sqrt(t);
    };
    const auto squircle = [&](double u, double v) { return power4Point5(u) + power4Point5(v) <= 1.0; };
    const auto circle = [](double u, double v) { return u * u + v * v <= 1.0; };
    tileMasks_[static_cast<int>(TileShape::RoundedSquare)][kFull].alpha = shapeCoverage(side, kTile, roundedSquare);
    tileMasks_[static_cast<int>(TileShape::Squircle)][kFull].alpha = shapeCoverage(side, kTile, squircle);
    tileMasks_[static_cast<int>(TileShape::Circle)][kFull].alpha = shapeCoverage(side, kTile, circle);
    tileMasks_[static_cast<int>(TileShape::None)][kFull].alpha.assign(std::size_t(side) * side, 0.0f);
    for (auto& mask : tileMasks_) mask[kLatent] = downsampled(mask[kFull]);
    badgeDisc_[kFull].alpha = shapeCoverage(side, kBadgeDisc, circle);
    badgeDisc_[kLatent] = downsampled(badgeDisc_[kFull]);
    badgeDiscShadow_[kFull].alpha = boxBlur(badgeDisc_[kFull].alpha, side, side / 64 + 1);
    for (float& a : badgeDiscShadow_[kFull].alpha) a *= kSoftShadowOpacity;
    badgeDiscShadow_[kLatent] = downsampled(badgeDiscShadow_[kFull]);
}

Placement Composer::mainPlacement(const Composition& composition) {
    if (composition.hasBadge()) return Placement::BesideBadge;
    return composition.shape == TileShape::None ? Placement::Alone : Placement::OnTile;
}

Composer::Plane Composer::downsampled(const Plane& full) const {
    const int factor = static_cast<int>(side_ / latentSide_);
    const int small = static_cast<int>(latentSide_);
    const float area = 1.0f / (factor * factor);
    Plane result;
    const auto reduce = [&](const std::vector<float>& values, int channels) {
        std::vector<float> out(std::size_t(small) * small * channels, 0.0f);
        for (int y = 0; y < static_cast<int>(side_); ++y)
            for (int x = 0; x < static_cast<int>(side_); ++x)
                for (int c = 0; c < channels; ++c)
                    out[(std::size_t(y / factor) * small + x / factor) * channels + c] +=
                        values[(std::size_t(y) * side_ + x) * channels + c] * area;
        return out;
    };
    result.alpha = reduce(full.alpha, 1);
    if (!full.colour.empty()) result.colour = reduce(full.colour, 3);
    return result;
}

Composer::SymbolPlanes Composer::drawSymbol(std::uint32_t symbol, Placement placement) const {
    const SymbolView view = model_.symbol(symbol);
    const int part = static_cast<int>(model_.partSide());
    const int side = static_cast<int>(side_);
    const Box box = placementBox(placement);
    const int size = box.size * side / 16, at = box.at * side / 16;
    SymbolPlanes planes;
    planes.colour = view.kind == SymbolKind::Colour;
    const int channels = planes.colour ? 4 : 1;
    std::vector<float> source(std::size_t(part) * part * channels);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = view.pixels[i];
    const std::vector<float> resized = areaResize(source, part, size, channels);

    Plane& full = planes.symbol;
    full.alpha.assign(std::size_t(side) * side, 0.0f);
    if (planes.colour) full.colour.assign(std::size_t(side) * side * 3, 0.0f);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::size_t from = (std::size_t(y) * size + x) * channels;
            const std::size_t to = std::size_t(y + at) * side + (x + at);
            full.alpha[to] = resized[from + channels - 1] / 255.0f;
            if (planes.colour)
                for (int c = 0; c < 3; ++c) full.colour[to * 3 + c] = resized[from + c];
        }

    // A soft shadow: the symbol blurred and dropped a little.
    const int drop = std::max(1, side / 40);
    const std::vector<float> blurred = boxBlur(boxBlur(full.alpha, side, side / 40 + 1), side, side / 40 + 1);
    Plane& soft = planes.softShadow;
    soft.alpha.assign(full.alpha.size(), 0.0f);
    for (int y = drop; y < side; ++y)
        for (int x = 0; x < side; ++x)
            soft.alpha[std::size_t(y) * side + x] = kSoftShadowOpacity * blurred[std::size_t(y - drop) * side + x];
    // A long shadow: the symbol dragged to the bottom right, fading.
    Plane& longShadow = planes.longShadow;
    longShadow.alpha.assign(full.alpha.size(), 0.0f);
    for (int y = 1; y < side; ++y)
        for (int x = 1; x < side; ++x) {
            const std::size_t from = std::size_t(y - 1) * side + (x - 1);
            longShadow.alpha[std::size_t(y) * side + x] =
                std::max(full.alpha[from], longShadow.alpha[from] * kLongShadowFade);
        }
    for (float& a : longShadow.alpha) a *= kLongShadowOpacity;
    return planes;
}

const Composer::SymbolPlanes& Composer::latentSymbol(std::uint32_t symbol, Placement placement) {
    const auto key = std::make_pair(symbol, placement);
    if (const auto found = latentSymbols_.find(key); found != latentSymbols_.end()) return found->second;
    const SymbolPlanes full = drawSymbol(symbol, placement);
    SymbolPlanes small{full.colour, downsampled(full.symbol), downsampled(full.softShadow),
                       downsampled(full.longShadow)};
    return latentSymbols_.emplace(key, std::move(small)).first->second;
}

void Composer::compose(const Composition& composition, int scale, const SymbolPlanes& main, const SymbolPlanes* badge,
                       std::vector<float>& rgb) const {
    const int side = static_cast<int>(scale == kFull ? side_ : latentSide_);
    const std::size_t pixels = std::size_t(side) * side;
    rgb.resize(pixels * 3);
    const bool tiled = composition.shape != TileShape::None;
    const std::vector<float>& tile = tileMasks_[static_cast<int>(composition.shape)][scale].alpha;
    const auto [topLeft, bottomRight] = tileColours(composition);
    const Rgb glyph = glyphColour(composition);
    const auto [discColour, badgeGlyph] = badgeColours(composition);
    const std::vector<float>* shadow = composition.treatment == Treatment::SoftShadow ? &main.softShadow.alpha
                                       : composition.treatment == Treatment::LongShadow ? &main.longShadow.alpha
                                                                                        : nullptr;
    const Plane& symbol = main.symbol;
    const std::vector<float>& shadowClip =
        tileMasks_[static_cast<int>(tiled ? composition.shape : TileShape::RoundedSquare)][scale].alpha;

    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::size_t p = std::size_t(y) * side + x;
            float c[3] = {background_.r, background_.g, background_.b};
            const auto over = [&c](Rgb colour, float alpha) {
                c[0] += (colour.r - c[0]) * alpha;
                c[1] += (colour.g - c[1]) * alpha;
                c[2] += (colour.b - c[2]) * alpha;
            };
            const auto overPremultiplied = [&c](const float* colour, float alpha) {
                for (int k = 0; k < 3; ++k) c[k] = colour[k] + c[k] * (1.0f - alpha);
            };
            if (tiled) over(mix(topLeft, bottomRight, (x + y + 1.0f) / (2.0f * side)), tile[p]);
            // A shadow stays inside the tile, or inside the rounded square a tile would fill.
            if (shadow) over(kBlack, (*shadow)[p] * shadowClip[p]);
            if (main.colour)
                overPremultiplied(&symbol.colour[p * 3], symbol.alpha[p]);
            else
                over(glyph, symbol.alpha[p]);
            if (badge) {
                over(kBlack, badgeDiscShadow_[scale].alpha[p]);
                over(discColour, badgeDisc_[scale].alpha[p]);
                const Plane& mark = badge->symbol;
                if (badge->colour)
                    overPremultiplied(&mark.colour[p * 3], mark.alpha[p]);
                else
                    over(badgeGlyph, mark.alpha[p]);
            }
            for (int k = 0; k < 3; ++k) rgb[p * 3 + k] = c[k];
        }
}

std::vector<std::uint8_t> Composer::composePicture(const Composition& composition) {
    const SymbolPlanes main = drawSymbol(composition.symbol, mainPlacement(composition));
    std::optional<SymbolPlanes> badge;
    if (composition.hasBadge()) badge = drawSymbol(composition.badge, Placement::Badge);
    compose(composition, kFull, main, badge ? &*badge : nullptr, scratch_);
    std::vector<std::uint8_t> bytes(scratch_.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(std::clamp(std::lround(scratch_[i]), 0L, 255L));
    return bytes;
}

void Composer::composeLatent(const Composition& composition, float* latent) {
    // Bounds the memory kept; the two symbols looked up next stay valid.
    constexpr std::size_t kMostKept = 4096;
    if (latentSymbols_.size() >= kMostKept) latentSymbols_.clear();
    const SymbolPlanes& main = latentSymbol(composition.symbol, mainPlacement(composition));
    const SymbolPlanes* badge = composition.hasBadge() ? &latentSymbol(composition.badge, Placement::Badge) : nullptr;
    compose(composition, kLatent, main, badge, scratch_);
    for (std::size_t i = 0; i < scratch_.size(); ++i) latent[i] = static_cast<float>(byteToLatent(scratch_[i]));
}

}  // namespace nano
