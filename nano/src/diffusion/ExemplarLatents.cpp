/*
 * Keeps the exemplar rows in one flat array and computes each row's Euclidean norm once, at
 * construction, for the denoiser's distance bounds.
 */
#include "diffusion/ExemplarLatents.h"

#include <cmath>

namespace nano {

ExemplarLatents::ExemplarLatents(std::vector<float> rows, std::size_t dimension)
    : rows_(std::move(rows)), dimension_(dimension), norms_(rows_.size() / dimension) {
    for (std::size_t i = 0; i < norms_.size(); ++i) {
        double sum = 0.0;
        for (std::size_t k = 0; k < dimension_; ++k) sum += double{row(i)[k]} * row(i)[k];
        norms_[i] = std::sqrt(sum);
    }
}

}  // namespace nano
