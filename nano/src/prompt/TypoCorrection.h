#pragma once

#include "model/PartsModel.h"

#include <optional>
#include <string>
#include <string_view>

namespace nano {

// The most edits a misspelt word of this many letters may be away from the
// word it is read as: none up to 3 letters, 1 up to 6, 2 beyond.
std::size_t allowedEdits(std::size_t letters);

// Edits (insertion, deletion, substitution, swap of neighbours) from a to b,
// or most + 1 when more than most.
std::size_t editDistance(std::string_view a, std::string_view b, std::size_t most);

// The word of the index's terms (each word of a phrase counts) that a word
// of lower-case ASCII letters the index does not know is a typo of: the
// fewest edits within allowedEdits; among equals one with the same first
// letter, then the first in the index's order. Only terms that name a symbol
// at least kTypoTargetStrength count: a word reached only through a far link
// ("titter", a laughing face) is no reading of "twitter".
std::optional<std::string> correctedWord(std::string_view word, const PartsModel& model);

inline constexpr float kTypoTargetStrength = 0.8f;

// Each correction scans the index's terms, so a prompt's first few unknown
// words are looked at and the rest stay unknown: a long prompt costs no more.
inline constexpr std::size_t kMostTypoChecks = 4;

}  // namespace nano
