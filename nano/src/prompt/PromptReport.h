#pragma once

#include "prompt/PromptReader.h"

#include <string>

namespace nano {

// The warning about what the prompt and its negative did not get across, as
// one line: `Not understood: unknown words "blorf", "zzq"; unsupported style
// words "glossy"; dropped subjects "tree", "sun"; text longer than 4
// characters "HELLO"` (only the groups that have words); empty when every
// word was understood.
std::string notUnderstoodLine(const PromptReading& prompt, const PromptReading& negative);

}  // namespace nano
