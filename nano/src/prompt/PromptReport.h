#pragma once

#include "prompt/PromptReader.h"

#include <string>
#include <vector>

namespace nano {

// Words a report names; the rest are counted.
inline constexpr std::size_t kMostReportedWords = 30;

// words without repeats, each quoted, joined by ", ": at most
// kMostReportedWords of them, then "and N more".
std::string reportedWords(const std::vector<const std::vector<std::string>*>& lists);

// The warning about what the prompt and its negative did not get across, as
// one line: `Not understood: unknown words "blorf", "zzq"; unsupported style
// words "glossy"; typos corrected "pasword" as "password"; dropped subjects
// "tree", "sun"; text longer than 4 characters "HELLO"; negative words not
// obeyed "pepperoni"` (only the groups that have words); empty when every
// word was understood.
std::string notUnderstoodLine(const PromptReading& prompt, const PromptReading& negative,
                              const std::vector<std::string>& unobeyedNegatives = {});

}  // namespace nano
