/*
 * Keeps a process-wide list of recently drawn pictures, each found by a checksum of its RGB
 * colours and its side, so that a picture can be matched back to the model and composition that
 * drew it. A single mutex guards the list. remember appends to it and drops the oldest entries
 * beyond kKept; find searches it from the newest entry. drawnAgain composes the found entry again
 * at no more than kMostDrawnSide, resamples it to the requested side, and matches the query's
 * channel count.
 */
#include "draw/DrawnPictures.h"

#include "draw/Composer.h"
#include "model/ModelFormat.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace nano {

namespace {

struct Entry {
    std::uint64_t checksum;
    std::uint32_t side;
    DrawnPictures::Drawn drawn;
};

// A function-local static is initialised once, even when several threads call this first.
std::mutex& entriesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::deque<Entry>& entries() {
    static std::deque<Entry> kept;
    return kept;
}

// Pictures of at least this many bytes have their halves summed at once.
constexpr std::size_t kLeastSplitBytes = 256 * 256 * 3;

// The checksum of side rows of RGB bytes: of the checksums of their top and bottom halves.
std::uint64_t rgbChecksum(const std::uint8_t* rgb, std::uint32_t side, const PartRunner& runner) {
    // The top half is side / 2 rows; for side 5 that is 30 of 75 bytes, which leaves 45 bytes for
    // the bottom.
    const std::size_t split = std::size_t(side / 2) * side * 3, size = std::size_t(side) * side * 3;
    // Splitting starts at side 256; below that one part sums both halves.
    const int parts = size >= kLeastSplitBytes ? std::min(runner.parts, 2) : 1;
    std::uint64_t halves[2];
    runner.run(parts, [&](int part) {
        for (int half = part; half < 2; half += parts)
            halves[half] = half == 0 ? modelChecksum(rgb, split) : modelChecksum(rgb + split, size - split);
    });
    // Summing the two half checksums makes the result the same whether one part or two computed
    // them.
    return modelChecksum(reinterpret_cast<const std::uint8_t*>(halves), sizeof halves);
}

// The checksum of the picture's colours; nothing when it is not square or has transparent pixels.
std::optional<std::uint64_t> colourChecksum(const Picture& picture, const PartRunner& runner = {}) {
    if (picture.width != picture.height || (picture.channels != 3 && picture.channels != 4)) return std::nullopt;
    if (picture.channels == 3) return rgbChecksum(picture.pixels.data(), picture.width, runner);
    std::vector<std::uint8_t> rgb;
    rgb.reserve(picture.pixels.size() / 4 * 3);
    // Drops the alpha bytes, so an opaque RGBA picture gets the same checksum as the RGB picture
    // of its colours.
    for (std::size_t p = 0; p < picture.pixels.size(); p += 4) {
        if (picture.pixels[p + 3] != 255) return std::nullopt;
        rgb.insert(rgb.end(), picture.pixels.begin() + p, picture.pixels.begin() + p + 3);
    }
    return rgbChecksum(rgb.data(), picture.width, runner);
}

}  // namespace

void DrawnPictures::remember(const std::shared_ptr<const PartsModel>& model, const Composition& composition,
                             const Picture& picture, const PartRunner& runner) {
    const auto checksum = colourChecksum(picture, runner);
    if (!checksum) return;
    const std::lock_guard lock(entriesMutex());
    auto& kept = entries();
    kept.push_back({*checksum, picture.width, {model, composition}});
    if (kept.size() > kKept) kept.pop_front();
}

std::optional<DrawnPictures::Drawn> DrawnPictures::find(const Picture& picture) {
    // Runs with a default runner, while remember may pass its own; the halves keep the result
    // equal either way.
    const auto checksum = colourChecksum(picture);
    if (!checksum) return std::nullopt;
    const std::lock_guard lock(entriesMutex());
    const auto& kept = entries();
    // Searches newest first, so a picture drawn again gets its latest composition.
    for (auto entry = kept.rbegin(); entry != kept.rend(); ++entry)
        if (entry->checksum == *checksum && entry->side == picture.width) return entry->drawn;
    return std::nullopt;
}

std::optional<Picture> DrawnPictures::drawnAgain(const Picture& picture, std::uint32_t side,
                                                 const ResampleFilter& filter) {
    const auto drawn = find(picture);
    if (!drawn) return std::nullopt;
    Composer composer(*drawn->model);
    // A side of 2048 is drawn at 1024 and resampled, while 512 is drawn directly.
    const std::uint32_t drawnSide = std::min(side, kMostDrawnSide);
    Picture result{drawnSide, drawnSide, 3, composer.composePicture(drawn->composition, static_cast<int>(drawnSide))};
    if (drawnSide != side) result = resample(result, side, side, filter, false);
    // Only opaque RGBA pictures have checksums, so every added alpha byte is 255.
    if (picture.channels == 4) {
        std::vector<std::uint8_t> rgba;
        rgba.reserve(result.pixels.size() / 3 * 4);
        for (std::size_t p = 0; p < result.pixels.size(); p += 3) {
            rgba.insert(rgba.end(), result.pixels.begin() + p, result.pixels.begin() + p + 3);
            rgba.push_back(255);
        }
        result.pixels = std::move(rgba);
        result.channels = 4;
    }
    return result;
}

}  // namespace nano
