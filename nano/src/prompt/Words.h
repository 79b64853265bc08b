#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nano {

// Splits UTF-8 text into lower-case words at spaces and punctuation (letters
// of other scripts stay inside words; Latin and Cyrillic capitals are lowered,
// hiragana is written as katakana). Used
// alike for the sources' names and keywords when a model is built and for prompts.
// Stops after mostWords words, reading no further.
std::vector<std::string> splitWords(std::string_view text, std::size_t mostWords = SIZE_MAX);

// The form a word is indexed and looked up under: spelling variants and a few
// synonyms to one word ("colour" is "color", "automobile" is "car"), plurals to
// the singular ("boxes" is "box", "mice" is "mouse") except where the plural
// names another thing ("glasses", "news", "scissors").
std::string foldWord(std::string_view word);

// Whether a word is written as a plural of the word it folds to ("houses", not "glasses").
bool isFoldedPlural(std::string_view word);
// How strongly a source's name that is a folded plural names its singular
// ("houses" under "house"): less than the singular's own name. A prompt that
// writes the plural gives it back.
inline constexpr float kFoldedPluralName = 0.94f;

// Words that say nothing about the picture ("a", "the", "icon", "of", "helps").
bool isFillerWord(std::string_view word);
// The fillers that are grammar ("a", "of", "their"), never a subject.
bool isGrammaticalWord(std::string_view word);
// Words that join two subjects ("with", "and", "plus"): the second becomes a badge.
bool isConnectorWord(std::string_view word);
// Words that say what kind of program a subject belongs to ("player", "viewer",
// "manager"); they count as a subject only when nothing else in the prompt is one.
bool isProgramKindWord(std::string_view word);

// The folded words of text without grammatical words ("a", "of"), "with" and
// "and", joined by spaces: the key a phrase is indexed under ("Shopping Carts"
// is "shopping cart"). Fillers that only prompts drop ("app", "icon") stay.
std::string foldPhrase(std::string_view text);

}  // namespace nano
