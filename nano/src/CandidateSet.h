#pragma once

#include "Composition.h"
#include "PartsModel.h"
#include "PromptReader.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace nano {

// Temperature that turns prompt match scores into log prior weights.
inline constexpr double kPromptTemperature = 0.25;

struct Candidate {
    Composition composition;
    double logWeight;
};

// The compositions a job samples from and their prior. For the prompt's
// subjects, the best-named symbols (at most kSymbolsPerSubject, those the
// style allows), each composed with every allowed tile, fill, tone, treatment
// and palette; with two subjects also the first's symbols with a badge of the
// second's. A composition's score s is how well its symbols name the subjects
// (0 to 1); guidance applies to the prior as the exact guided distribution of
// the mixture: log w = (g s(prompt) + (1 - g) s(negative)) / T, where
// s(negative) adds the negative prompt's subjects, colours and styles that the
// composition shows. With monogram set (no subject), the compositions are of
// that letters symbol.
std::vector<Candidate> enumerateCandidates(const PromptReading& prompt, const PromptReading& negative,
                                           double guidance, const PartsModel& model,
                                           std::optional<std::uint32_t> monogram);

inline constexpr std::size_t kSymbolsPerSubject = 8;
inline constexpr std::size_t kBadgedSymbols = 4;  // main symbols that get a badge, and badges each

}  // namespace nano
