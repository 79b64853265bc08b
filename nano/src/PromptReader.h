#pragma once

#include "Composition.h"
#include "PartsModel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nano {

// A phrase of the prompt that names symbols, and those symbols.
struct Subject {
    std::string phrase;  // folded, as indexed
    std::vector<PostingRecord> symbols;
};

// Which values of each composition choice a prompt allows: bit k allows the
// value k of the enum (of TileShape, TileFill, Tone, Treatment).
struct StyleChoice {
    std::uint8_t shapes = 0b1111;
    std::uint8_t fills = 0b11;
    std::uint8_t tones = 0b11;
    std::uint8_t treatments = 0b111;
    bool colourSymbols = true;
    bool maskSymbols = true;
    bool outlineOnly = false;
    bool filledOnly = false;

    bool allowsSymbol(const SymbolView& symbol) const;
};

struct PromptReading {
    std::vector<Subject> subjects;  // in prompt order
    bool joined = false;            // "with", "and" or "plus" stands between the first two subjects
    std::vector<std::uint8_t> palettes;  // the colour words' palettes; empty: any
    StyleChoice style;
    std::vector<std::string> styleWords;   // colour and style words taken
    std::vector<std::string> unknownWords;
    std::vector<std::string> ignoredWords;  // program kinds next to a real subject
    std::vector<std::string> contentWords;  // every word but fillers and connectors, for a monogram
};

// Reads a prompt against the model's word index: phrases of up to four words
// first, then single words; colour and style words; what is left is unknown.
// In a prompt without other subjects, a colour or style word that the index
// knows names the thing ("orange"); in a negative prompt it stays a colour or style.
enum class PromptRole { Positive, Negative };
PromptReading readPrompt(std::string_view prompt, const PartsModel& model, PromptRole role = PromptRole::Positive);

}  // namespace nano
