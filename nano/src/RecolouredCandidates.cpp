/*
 * Builds the recoloured candidate set in one constructor pass. The prior is cut to its best
 * entries, each chosen exemplar's picture is copied and recoloured into one contiguous buffer, and
 * every copy is encoded into a latent row. The prior's exemplar fields are then renumbered so that
 * entry i refers to picture i and latent row i.
 */
#include "RecolouredCandidates.h"

#include "LatentEncoder.h"
#include "Recolour.h"

#include <algorithm>

namespace nano {

namespace {

// Highest log weight first; equal weights fall back to the lower exemplar index, so the choice
// does not depend on input order. At most kCandidates entries are kept, and an empty prior gives
// none.
std::vector<PriorEntry> bestCandidates(std::vector<PriorEntry> prior) {
    const std::size_t kept = std::min(prior.size(), RecolouredCandidates::kCandidates);
    std::partial_sort(prior.begin(), prior.begin() + kept, prior.end(),
                      [](const PriorEntry& a, const PriorEntry& b) {
                          return a.logWeight > b.logWeight ||
                                 (a.logWeight == b.logWeight && a.exemplar < b.exemplar);
                      });
    prior.resize(kept);
    return prior;
}

std::vector<std::uint8_t> recolouredPictures(const IconModel& model, const std::vector<PriorEntry>& chosen,
                                             ColourName colour) {
    std::vector<std::uint8_t> pictures;
    pictures.reserve(chosen.size() * model.pictureBytes());
    for (const PriorEntry& entry : chosen) {
        const std::uint8_t* source = model.picture(entry.exemplar);
        // Picture i begins at i * pictureBytes in the shared buffer. Recolouring works on this
        // copy, not on the model's own picture.
        const std::size_t offset = pictures.size();
        pictures.insert(pictures.end(), source, source + model.pictureBytes());
        recolourDominantHue(pictures.data() + offset, std::size_t{model.width} * model.height, colour,
                            model.background);
    }
    return pictures;
}

std::vector<float> encodePictures(const IconModel& model, const std::vector<std::uint8_t>& pictures) {
    std::vector<float> rows;
    for (std::size_t offset = 0; offset < pictures.size(); offset += model.pictureBytes()) {
        // Rows are appended in picture order, so latent row i belongs to candidate i.
        const auto latent = encodeLatent(pictures.data() + offset, model.width, model.height, model.latentSide);
        rows.insert(rows.end(), latent.begin(), latent.end());
    }
    return rows;
}

}  // namespace

// Members are built in declaration order, and the initialisers rely on it: prior_ must be trimmed
// before pictures_ reads it, and pictures_ must exist before latents_ encodes it.
RecolouredCandidates::RecolouredCandidates(const IconModel& model, std::vector<PriorEntry> prior,
                                           ColourName colour)
    : pictureBytes_(model.pictureBytes()), prior_(bestCandidates(std::move(prior))),
      pictures_(recolouredPictures(model, prior_, colour)),
      latents_(encodePictures(model, pictures_), std::size_t{model.latentSide} * model.latentSide * 3) {
    // Runs after the pictures are copied, because recolouredPictures still needed the corpus
    // exemplar numbers; from here on they are candidate numbers.
    for (std::size_t i = 0; i < prior_.size(); ++i) prior_[i].exemplar = static_cast<std::uint32_t>(i);
}

}  // namespace nano
