/*
 * Recovers the coverage of nano's pictures by mapping one model file privately and parsing it
 * three times: as stored, with the header's background set to black, and with it set to white.
 * Each composition is drawn by all three composers at the model's own picture side. The
 * white-minus-black difference gives each pixel's alpha, and the over-black picture divided by it
 * gives its colour. The rest builds test compositions across the model's symbols, finds a first
 * symbol of a kind, and flood-fills non-opaque pixels from the border.
 */
#include "NanoCoverage.h"

#include <QPoint>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::size_t kBackgroundOffset = 20;

} // namespace

// A private, writable mapping of the model file: the header's background is
// changed in place (copy on write) before each reading of the model.
struct NanoCoverage::Mapping {
    // A file shorter than 64 bytes is refused before mapping, which keeps the background bytes
    // inside the mapping. The descriptor is closed on each early exit.
    explicit Mapping(const std::string& path)
    {
        const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        if (descriptor < 0 || ::fstat(descriptor, &status) != 0 || status.st_size < 64) {
            if (descriptor >= 0)
                ::close(descriptor);
            throw std::runtime_error("cannot read the model " + path);
        }
        size = static_cast<std::size_t>(status.st_size);
        // MAP_PRIVATE lets a read-only descriptor back a writable mapping: writes land in private
        // copies and never reach the file. The mapping outlives the descriptor closed just after.
        void* mapped = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, descriptor, 0);
        ::close(descriptor);
        if (mapped == MAP_FAILED)
            throw std::runtime_error("cannot map the model " + path);
        bytes = static_cast<std::uint8_t*>(mapped);
    }
    // Runs only for a fully built Mapping, since a throwing constructor skips the destructor, so
    // bytes is a live mapping here.
    ~Mapping() { ::munmap(bytes, size); }

    nano::PartsModel read(std::optional<std::uint32_t> background)
    {
        if (background)
            std::memcpy(bytes + kBackgroundOffset, &*background, sizeof(*background));
        std::string reason;
        std::optional<nano::PartsModel> model = nano::PartsModel::parse({bytes, size}, reason);
        if (!model)
            throw std::runtime_error("the model is refused: " + reason);
        return std::move(*model);
    }

    std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
};

// The mapping must exist before any model is read. own_ sees the file's own background only
// because it is read, with no background, before black and then white are written in place.
NanoCoverage::NanoCoverage(const std::string& modelFile)
    : mapping_(std::make_unique<Mapping>(modelFile))
    , own_(mapping_->read(std::nullopt))
    , overBlack_(mapping_->read(0x000000u))
    , overWhite_(mapping_->read(0xFFFFFFu))
    , ownComposer_(own_)
    , blackComposer_(overBlack_)
    , whiteComposer_(overWhite_)
{
}

NanoCoverage::~NanoCoverage() = default;

NanoCoverage::Icon NanoCoverage::compose(const nano::Composition& composition)
{
    // All three pictures are the model's pictureSide square, three bytes per pixel in row-major
    // order.
    const int side = static_cast<int>(own_.pictureSide());
    const std::vector<std::uint8_t> own = ownComposer_.composePicture(composition, side);
    const std::vector<std::uint8_t> black = blackComposer_.composePicture(composition, side);
    const std::vector<std::uint8_t> white = whiteComposer_.composePicture(composition, side);
    Icon icon{QImage(side, side, QImage::Format_RGB32), QImage(side, side, QImage::Format_ARGB32)};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const std::size_t at = (std::size_t(y) * side + x) * 3;
            icon.picture.setPixel(x, y, qRgb(own[at], own[at + 1], own[at + 2]));
            // Over black a pixel is alpha x colour; over white that plus (1 - alpha) x 255.
            const double alpha =
                std::clamp(1.0 - (double(white[at] - black[at]) + double(white[at + 1] - black[at + 1]) +
                                  double(white[at + 2] - black[at + 2])) / (3.0 * 255.0),
                           0.0, 1.0);
            // Over black the pixel is alpha × colour, so dividing undoes it: 80 at alpha 0.8 gives
            // 100. A transparent pixel gets 0.
            const auto colour = [&](int c) {
                return alpha > 0 ? int(std::clamp(std::lround(black[at + c] / alpha), 0L, 255L)) : 0;
            };
            icon.truth.setPixel(x, y, qRgba(colour(0), colour(1), colour(2), int(std::lround(alpha * 255))));
        }
    return icon;
}

// Builds a sweep of compositions. Symbols are picked at slice midpoints from each kind and the
// style fields cycle with i. Tileless ones are reduced to a flat glyph with a long shadow on a
// bareGlyph palette.
std::vector<nano::Composition> NanoCoverage::spread(int count) const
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
    const auto take = [&](const std::vector<std::uint32_t>& kind, std::size_t wanted) {
        for (std::size_t k = 0; k < wanted && !kind.empty(); ++k)
            symbols.push_back(kind[(k * 2 + 1) * kind.size() / (wanted * 2)]);
    };
    take(emoji, 6);
    take(filled, 4);
    take(outline, 4);
    take(letters, 3);
    if (symbols.empty())
        return {};

    // Shape, fill, tone and treatment run through their 48 combinations, the
    // 13 palettes beside them, so that every pair appears over 624 pictures.
    std::vector<nano::Composition> compositions;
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
        if (c.shape == nano::TileShape::None) {
            // As nano draws a symbol without a tile: a glyph, flat, in a clear
            // colour, with its long shadow.
            if (own_.symbol(c.symbol).kind == nano::SymbolKind::Colour && !filled.empty())
                c.symbol = filled[std::size_t(i) % filled.size()];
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

// Returns the lowest index of the kind, or throws when the model has none.
std::uint32_t NanoCoverage::firstSymbol(nano::SymbolKind kind) const
{
    for (std::uint32_t i = 0; i < own_.symbolCount(); ++i)
        if (own_.symbol(i).kind == kind)
            return i;
    throw std::runtime_error("the model has no symbol of the kind asked for");
}

// Marks the non-opaque pixels joined to the border through four-neighbour steps. Opaque pixels
// block the fill, and each pixel enters the stack once.
std::vector<bool> NanoCoverage::outsideHoles(const QImage& truth)
{
    const int width = truth.width();
    const int height = truth.height();
    std::vector<bool> reached(size_t(width) * height, false);
    std::vector<QPoint> pending;
    const auto reach = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height || reached[size_t(y) * width + x] ||
            qAlpha(truth.pixel(x, y)) == 255)
            return;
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
