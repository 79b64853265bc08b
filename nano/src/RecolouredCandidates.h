#pragma once

#include "ColourWords.h"
#include "ExemplarLatents.h"
#include "IconModel.h"
#include "PosteriorDenoiser.h"

#include <cstdint>
#include <vector>

namespace nano {

// What a job with a colour word samples from: the best-prior exemplars,
// copied with their dominant hue moved to that colour, so a "red folder"
// exists even where the corpus only has blue ones.
class RecolouredCandidates {
public:
    static constexpr std::size_t kCandidates = 256;

    RecolouredCandidates(const IconModel& model, std::vector<PriorEntry> prior, ColourName colour);

    const ExemplarLatents& latents() const { return latents_; }
    // The prior over the candidates, indexed like latents().
    const std::vector<PriorEntry>& prior() const { return prior_; }
    const std::uint8_t* picture(std::uint32_t candidate) const {
        return pictures_.data() + candidate * pictureBytes_;
    }

private:
    std::size_t pictureBytes_;
    std::vector<PriorEntry> prior_;
    std::vector<std::uint8_t> pictures_;
    ExemplarLatents latents_;
};

}  // namespace nano
