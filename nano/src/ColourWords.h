#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nano {

enum class ColourName { Red, Orange, Yellow, Green, Blue, Purple, Pink, Brown, Black, White, Grey };

struct ColourPrompt {
    std::string subject;                // the prompt's words without colour words
    std::optional<ColourName> colour;   // the last colour word, if any
    std::string colourWord;
};

// Separates the colour words of a prompt (red, orange, yellow, green, blue,
// purple or violet, pink, brown, black, white, grey or gray) from its subject.
ColourPrompt splitColour(std::string_view prompt);

}  // namespace nano
