/*
 * Turns the prompt and negative-prompt match scores into one log prior weight per exemplar, listed
 * in exemplar order.
 */
#include "GuidedPrior.h"

namespace nano {

std::vector<PriorEntry> guidedPrior(const PromptMatch& prompt, const PromptMatch& negative,
                                    double guidance, std::size_t count) {
    std::vector<PriorEntry> prior(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double positiveScore = prompt.scores.empty() ? 0.0 : prompt.scores[i];
        const double negativeScore = negative.scores.empty() ? 0.0 : negative.scores[i];
        // With guidance 7 and scores 0.5 and 0.2, the weight is (3.5 - 1.2) / 0.05 = 46.
        prior[i] = {static_cast<std::uint32_t>(i),
                    (guidance * positiveScore + (1.0 - guidance) * negativeScore) / kPromptTemperature};
    }
    return prior;
}

}  // namespace nano
