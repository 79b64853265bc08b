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

std::mutex& entriesMutex() {
    static std::mutex mutex;
    return mutex;
}

std::deque<Entry>& entries() {
    static std::deque<Entry> kept;
    return kept;
}

// The checksum of the picture's colours; nothing when it is not square or has transparent pixels.
std::optional<std::uint64_t> colourChecksum(const Picture& picture) {
    if (picture.width != picture.height || (picture.channels != 3 && picture.channels != 4)) return std::nullopt;
    if (picture.channels == 3) return modelChecksum(picture.pixels.data(), picture.pixels.size());
    std::vector<std::uint8_t> rgb;
    rgb.reserve(picture.pixels.size() / 4 * 3);
    for (std::size_t p = 0; p < picture.pixels.size(); p += 4) {
        if (picture.pixels[p + 3] != 255) return std::nullopt;
        rgb.insert(rgb.end(), picture.pixels.begin() + p, picture.pixels.begin() + p + 3);
    }
    return modelChecksum(rgb.data(), rgb.size());
}

}  // namespace

void DrawnPictures::remember(const std::shared_ptr<const PartsModel>& model, const Composition& composition,
                             const Picture& picture) {
    const auto checksum = colourChecksum(picture);
    if (!checksum) return;
    const std::lock_guard lock(entriesMutex());
    auto& kept = entries();
    kept.push_back({*checksum, picture.width, {model, composition}});
    if (kept.size() > kKept) kept.pop_front();
}

std::optional<DrawnPictures::Drawn> DrawnPictures::find(const Picture& picture) {
    const auto checksum = colourChecksum(picture);
    if (!checksum) return std::nullopt;
    const std::lock_guard lock(entriesMutex());
    const auto& kept = entries();
    for (auto entry = kept.rbegin(); entry != kept.rend(); ++entry)
        if (entry->checksum == *checksum && entry->side == picture.width) return entry->drawn;
    return std::nullopt;
}

std::optional<Picture> DrawnPictures::drawnAgain(const Picture& picture, std::uint32_t side,
                                                 const ResampleFilter& filter) {
    const auto drawn = find(picture);
    if (!drawn) return std::nullopt;
    Composer composer(*drawn->model);
    const std::uint32_t drawnSide = std::min(side, kMostDrawnSide);
    Picture result{drawnSide, drawnSide, 3, composer.composePicture(drawn->composition, static_cast<int>(drawnSide))};
    if (drawnSide != side) result = resample(result, side, side, filter, false);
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
