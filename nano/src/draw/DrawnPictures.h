#pragma once

#include "compose/Composition.h"
#include "model/PartsModel.h"
#include "draw/PartRunner.h"
#include "draw/Picture.h"
#include "draw/Resampler.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace nano {

// The pictures nano drew last in this process, by the bytes they hold, so that
// an upscaler given one of them can draw its composition again at a larger
// size. Safe to use from any thread.
class DrawnPictures {
public:
    static constexpr std::size_t kKept = 64;

    struct Drawn {
        std::shared_ptr<const PartsModel> model;
        Composition composition;
    };

    // Its colours are summed in two halves, at once where the runner can.
    static void remember(const std::shared_ptr<const PartsModel>& model, const Composition& composition,
                         const Picture& picture, const PartRunner& runner = {});
    // The composition drawn as exactly this picture (RGB, or RGBA all opaque), if it is one of those kept.
    // At low noise the posterior over the kept compositions given the picture puts all its weight on the
    // one drawn as these very bytes, and none on any when no picture matches them.
    static std::optional<Drawn> find(const Picture& picture);

    // The picture's composition drawn again at side x side (drawn at most
    // kMostDrawnSide a side, resampled with filter beyond), with the picture's
    // channel count; nothing when the picture is not one nano drew.
    static std::optional<Picture> drawnAgain(const Picture& picture, std::uint32_t side, const ResampleFilter& filter);
    static constexpr std::uint32_t kMostDrawnSide = 1024;
};

}  // namespace nano
