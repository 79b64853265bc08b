#pragma once

#include "compose/Composition.h"
#include "model/PartsModel.h"
#include "prompt/PromptReader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nano {

// Temperature that turns prompt match scores into log prior weights.
inline constexpr double kPromptTemperature = 0.25;

struct Candidate {
    Composition composition;
    double logWeight;
};

// The compositions one image samples from and their prior. The symbols are
// those that name the prompt's subjects about equally well (within
// kNearlyEqual of the best, at most kSymbolsPerSubject each, those the style
// allows, of the symbol family the seed prefers where the subject has it);
// with two subjects also the first's symbols with a badge of the second's.
// The style (palette, tile, fill, tone, treatment) is the seed's (SeedStyle)
// among what the prompt's colour and style words allow: each symbol choice
// is composed once, in the seed's first style that suits it. The negative
// prompt removes what it names: symbols its subjects name, emoji dominated by
// its colours, symbols of its style words (in the badge too), and its
// palettes and treatments, unless that would leave nothing. A composition's
// score s is how well its symbols name the subjects (0 to 1) and its log
// prior weight g s / T. A subject of set text (letters symbols) is set in
// the seed's favourite face among those it has. Without a seed (img2img, where the input picture
// chooses), every allowed style of every symbol is a candidate. A negative
// "tile" or "background" leaves the symbol without a tile.
std::vector<Candidate> enumerateCandidates(const PromptReading& prompt, const PromptReading& negative,
                                           double guidance, const PartsModel& model,
                                           std::optional<std::int64_t> seed);

// The negative words that would leave one of the prompt's subjects no symbol,
// and which the candidates therefore do not obey.
std::vector<std::string> unobeyedNegatives(const PromptReading& prompt, const PromptReading& negative,
                                           const PartsModel& model);

inline constexpr std::size_t kSymbolsPerSubject = 8;
inline constexpr std::size_t kBadgedSymbols = 4;  // main symbols that get a badge, and badges each
inline constexpr double kNearlyEqual = 0.04;      // match strengths this close are a seed's to choose among

}  // namespace nano
