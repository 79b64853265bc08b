#pragma once

#include "PosteriorDenoiser.h"
#include "PromptMatcher.h"

#include <cstddef>
#include <vector>

namespace nano {

// Temperature that turns prompt match scores into log prior weights.
inline constexpr double kPromptTemperature = 0.05;

// Classifier-free guidance applied to the prior, which is the exact guided
// distribution of a mixture: log w_i = (g s_i(prompt) + (1 - g) s_i(negative)) / T.
// A match without scores (no known word) is the uniform prior. The result
// lists every one of count exemplars.
std::vector<PriorEntry> guidedPrior(const PromptMatch& prompt, const PromptMatch& negative,
                                    double guidance, std::size_t count);

}  // namespace nano
