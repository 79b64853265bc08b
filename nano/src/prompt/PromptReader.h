#pragma once

#include "model/PartsModel.h"
#include "prompt/StyleWords.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nano {

// A phrase of the prompt that names symbols, and those symbols.
struct Subject {
    std::string phrase;  // folded, as indexed
    std::vector<PostingRecord> symbols;
    std::string words;   // as written (lower case), joined by spaces
};

// Subjects a prompt may have: the first is the main symbol, the second its badge.
inline constexpr std::size_t kMostSubjects = 4;
// Words of a prompt that are read; the rest is left unread.
inline constexpr std::size_t kMostPromptWords = 500;

// What a word between two subjects says of the second: "X with Y", "X in Y"
// ("inside", "within"), "X on Y" ("on top of"), "X over Y" ("above", "in
// front of"), "X and Y" ("plus", "beside", "next to"), "X from Y", "X for Y".
enum class Relation : std::uint8_t { None, With, Inside, On, Over, And, From, For };

struct PromptReading {
    std::vector<Subject> subjects;  // in prompt order, at most kMostSubjects
    Relation relation = Relation::None;  // between the first two subjects
    StyleChoice style;              // palettes narrowed by the colour words
    std::uint16_t colourPalettes = 0;       // the palettes the colour words name
    std::vector<std::string> styleWords;    // colour and style words taken
    std::vector<std::string> unknownWords;
    // Typos read as the index's word they are a few edits from: as written, as read.
    std::vector<std::pair<std::string, std::string>> correctedWords;
    std::vector<std::string> unsupportedStyleWords;  // "low poly", "watercolor": styles nano cannot draw
    // What the prompt itself rules out ("no pepperoni", "without background"):
    // each group of words as written, to be read with the negative prompt.
    std::vector<std::string> negatedPhrases;
    // Negative words whose folded form the prompt means too ("houses" for
    // "house"): they remove the symbols whose names hold them as written.
    std::vector<std::string> removedNameWords;
    bool namesTile = false;  // a negative prompt's "tile" or "background": no tile behind the symbol
    std::vector<std::string> droppedSubjects;        // subjects past kMostSubjects
    std::vector<std::string> tooLongText;   // text asked for with more than kMostTextCharacters characters
    std::vector<std::string> unheldCharacters;  // characters of text asked for that no typeface holds
    std::vector<std::string> ignoredWords;  // program kinds and fillers next to a real subject
    std::vector<std::string> contentWords;  // every word but fillers and connectors, for a monogram
    bool cutShort = false;  // the prompt has more than kMostPromptWords words
};

// Reads a prompt against the model's word index. Words are told apart first:
// fillers ("an", "app", "that", "helps"), connectors ("with"), colour and
// style words, styles nano cannot draw, and the rest. Phrases of up to four
// words are looked up before single words; a phrase of colour and shape words
// ("orange square") is a subject only when nothing else is, and so are fillers
// the index knows ("app") and program kinds ("player"). A word the index knows
// neither alone nor with a neighbour is read as the word it is a typo of
// (correctedWord), if any.
// In a negative prompt colour and style words stay what they are, and so
// they do beside text the prompt asks for ("letter N on a red circle").
enum class PromptRole { Positive, Negative, BesideText };
PromptReading readPrompt(std::string_view prompt, const PartsModel& model, PromptRole role = PromptRole::Positive);

}  // namespace nano
