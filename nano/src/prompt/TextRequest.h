#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nano {

// The most characters a text request sets: more would be squeezed below what
// reads on an icon, so longer text is refused.
inline constexpr std::size_t kMostTextCharacters = 4;

// What a typeface is chosen by: bits of TypeTrait.
enum TypeTrait : std::uint16_t {
    kSansTrait = 1,
    kSerifTrait = 2,
    kMonoTrait = 4,
    kRoundedTrait = 8,
    kDisplayTrait = 16,
    kBoldTrait = 32,
    kThinTrait = 64,
    kItalicTrait = 128,
    kCondensedTrait = 256,
    kHeavyTrait = 512,
    kCapitalsTrait = 1024,  // a face whose small letters are capitals too
};

// The trait a word names ("serif", "mono", "bold", "capitals"), if it names one.
std::optional<TypeTrait> traitOfWord(std::string_view word);

// A request for text in the prompt: a quoted string ("\"GO\""), "letter X",
// "letters XY", "initials XY", "monogram X", "the word W", "number N",
// "text W" (and the same words of the other supported languages), a bare
// token of one to four capitals ("K", "JS"), or a name with "initials" or
// "monogram" ("Zentask monogram" is "Z"). The text is taken as written,
// unless a case word asks otherwise ("capital letter r" is "R"); articles and
// case words before the keyword and words naming the font are part of the request.
struct TextRequest {
    std::string text;            // UTF-8, as written, 1 to kMostTextCharacters characters
    std::uint16_t traits = 0;    // the face traits the prompt's style words ask for
    std::string before;          // the prompt before the request, less what was read as text
    bool afterConnector = false; // "with", "and" or "plus" stands right before it
};

struct TextReading {
    std::optional<TextRequest> request;
    std::vector<std::string> tooLong;  // text refused for being longer than kMostTextCharacters
    std::string rest;                  // the prompt less the request, its text words and its face words
};

TextReading readTextRequest(std::string_view prompt);

// The number of characters (code points) of UTF-8 text.
std::size_t characterCount(std::string_view text);

}  // namespace nano
