/*
 * Reads a prompt into subjects, colour palettes, style choices and leftover words. readPrompt
 * drops filler words and marks each content token that follows a connector. It then walks the
 * tokens greedily, trying the longest phrase of two to four tokens that the parts model knows.
 * Single words are tried as palette, then style word, then subject. A final pass drops
 * program-kind subjects when another subject exists, and for a positive prompt with no subject it
 * promotes colour and style words that also name parts.
 */
#include "PromptReader.h"

#include "Words.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace nano {

namespace {

constexpr std::size_t kLongestPhrase = 4;

// Builds a one-bit mask from an enum value; these masks form the fills, treatments, shapes and
// tones sets.
constexpr std::uint8_t bit(auto value) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(value)); }

// What a style word does to the choices; false when the word is not one.
bool applyStyleWord(const std::string& word, StyleChoice& style) {
    // Each entry overwrites its fields rather than adding to them, so in "round square" the later
    // word wins and shapes ends as RoundedSquare alone.
    static const std::unordered_map<std::string_view, std::function<void(StyleChoice&)>> words = {
        {"flat", [](StyleChoice& s) { s.fills = bit(TileFill::Flat); s.treatments = bit(Treatment::Plain); }},
        {"gradient", [](StyleChoice& s) { s.fills = bit(TileFill::Gradient); }},
        {"shadow", [](StyleChoice& s) { s.treatments = bit(Treatment::SoftShadow) | bit(Treatment::LongShadow); }},
        {"shadowed", [](StyleChoice& s) { s.treatments = bit(Treatment::SoftShadow) | bit(Treatment::LongShadow); }},
        {"outline", [](StyleChoice& s) { s.outlineOnly = true; s.colourSymbols = false; }},
        {"outlined", [](StyleChoice& s) { s.outlineOnly = true; s.colourSymbols = false; }},
        {"line", [](StyleChoice& s) { s.outlineOnly = true; s.colourSymbols = false; }},
        {"filled", [](StyleChoice& s) { s.filledOnly = true; }},
        {"solid", [](StyleChoice& s) { s.filledOnly = true; }},
        {"round", [](StyleChoice& s) { s.shapes = bit(TileShape::Circle) | bit(TileShape::Squircle); }},
        {"circle", [](StyleChoice& s) { s.shapes = bit(TileShape::Circle); }},
        {"circular", [](StyleChoice& s) { s.shapes = bit(TileShape::Circle); }},
        {"rounded", [](StyleChoice& s) { s.shapes = bit(TileShape::RoundedSquare) | bit(TileShape::Squircle); }},
        {"square", [](StyleChoice& s) { s.shapes = bit(TileShape::RoundedSquare); }},
        {"squircle", [](StyleChoice& s) { s.shapes = bit(TileShape::Squircle); }},
        {"dark", [](StyleChoice& s) { s.tones = bit(Tone::Dark); }},
        {"light", [](StyleChoice& s) { s.tones = bit(Tone::Light); }},
        {"pastel", [](StyleChoice& s) { s.tones = bit(Tone::Light); }},
        {"pale", [](StyleChoice& s) { s.tones = bit(Tone::Light); }},
        {"emoji", [](StyleChoice& s) { s.maskSymbols = false; s.colourSymbols = true; }},
        {"colorful", [](StyleChoice& s) { s.maskSymbols = false; s.colourSymbols = true; }},
        {"colourful", [](StyleChoice& s) { s.maskSymbols = false; s.colourSymbols = true; }},
        {"glyph", [](StyleChoice& s) { s.colourSymbols = false; s.maskSymbols = true; }},
        {"monochrome", [](StyleChoice& s) { s.colourSymbols = false; s.maskSymbols = true; }},
        {"bare", [](StyleChoice& s) { s.shapes = bit(TileShape::None); }},
        {"borderless", [](StyleChoice& s) { s.shapes = bit(TileShape::None); }},
    };
    const auto found = words.find(word);
    if (found == words.end()) return false;
    found->second(style);
    return true;
}

struct Token {
    std::string word;
    // True when a connector word stood between this token and the previous content word.
    bool afterConnector;
};

std::string phraseOf(const std::vector<Token>& tokens, std::size_t from, std::size_t count) {
    std::string phrase;
    for (std::size_t k = from; k < from + count; ++k) {
        if (!phrase.empty()) phrase += ' ';
        // Folded words are joined by single spaces, which is the form passed to the parts model's
        // postings lookup.
        phrase += foldWord(tokens[k].word);
    }
    return phrase;
}

// "folder with a lock" asks for two things even if "folder lock" is a phrase;
// "face with tears of joy" is one, as "tears of joy" names nothing.
bool joinsTwoSubjects(const std::vector<Token>& tokens, std::size_t from, std::size_t count, const PartsModel& model) {
    // For tokens folder and lock, with lock marked after a connector, the split at k = 1 gives two
    // known phrases, so the two-token span is refused and each word is read alone.
    for (std::size_t k = from + 1; k < from + count; ++k)
        if (tokens[k].afterConnector && !model.postings(phraseOf(tokens, from, k - from)).empty() &&
            !model.postings(phraseOf(tokens, k, from + count - k)).empty())
            return true;
    return false;
}

// The subject keeps its own copy of the posting records.
Subject subjectOf(std::string phrase, std::span<const PostingRecord> postings) {
    return {std::move(phrase), std::vector<PostingRecord>(postings.begin(), postings.end())};
}

}  // namespace

// Colour symbols depend only on colourSymbols; other symbols need maskSymbols and must fit the
// outline or filled limit, and when both limits are set none passes.
bool StyleChoice::allowsSymbol(const SymbolView& symbol) const {
    if (symbol.kind == SymbolKind::Colour) return colourSymbols;
    if (!maskSymbols) return false;
    if (outlineOnly && !symbol.outline) return false;
    if (filledOnly && symbol.outline) return false;
    return true;
}

PromptReading readPrompt(std::string_view prompt, const PartsModel& model, PromptRole role) {
    PromptReading reading;
    std::vector<Token> tokens;
    // Set by a connector and cleared by the next content word, so several connectors in a row mark
    // only that one token.
    bool connector = false;
    for (auto& word : splitWords(prompt)) {
        if (isConnectorWord(word)) {
            connector = true;
        } else if (!isFillerWord(word)) {
            reading.contentWords.push_back(word);
            tokens.push_back({std::move(word), connector});
            connector = false;
        }
    }

    struct Found {
        Subject subject;
        bool programKind;
        bool afterConnector;
    };
    std::vector<Found> found;
    std::vector<std::string> styleOrColourTerms;  // style and colour words that also name symbols
    for (std::size_t i = 0; i < tokens.size();) {
        bool matched = false;
        // Counts run from min(4, tokens left) down to 2; with fewer than two tokens left the loop
        // never runs and the word is handled alone.
        for (std::size_t count = std::min(kLongestPhrase, tokens.size() - i); count >= 2 && !matched; --count) {
            if (joinsTwoSubjects(tokens, i, count, model)) continue;
            std::string phrase = phraseOf(tokens, i, count);
            if (const auto postings = model.postings(phrase); !postings.empty()) {
                found.push_back({subjectOf(std::move(phrase), postings), false, tokens[i].afterConnector});
                i += count;
                matched = true;
            }
        }
        if (matched) continue;
        const std::string& word = tokens[i].word;
        const std::string folded = foldWord(word);
        // The order of tests decides a word's role: a colour word becomes a palette even when the
        // parts model also knows it.
        if (const auto palette = paletteOfWord(word)) {
            reading.palettes.push_back(*palette);
            reading.styleWords.push_back(word);
            // Remembered for the fallback below, which may turn the word back into a subject.
            if (!model.postings(folded).empty()) styleOrColourTerms.push_back(folded);
        } else if (applyStyleWord(folded, reading.style)) {
            reading.styleWords.push_back(word);
            if (!model.postings(folded).empty()) styleOrColourTerms.push_back(folded);
        } else if (const auto postings = model.postings(folded); !postings.empty()) {
            found.push_back({subjectOf(folded, postings), isProgramKindWord(word), tokens[i].afterConnector});
        } else {
            // Only words that are neither a palette, a style word nor a known part count as
            // unknown.
            reading.unknownWords.push_back(word);
        }
        ++i;
    }

    // Program-kind words give way to any other subject; when they are the only subjects, they
    // stay.
    const bool anyRealSubject = std::any_of(found.begin(), found.end(), [](const Found& f) { return !f.programKind; });
    for (auto& f : found) {
        if (f.programKind && anyRealSubject) {
            reading.ignoredWords.push_back(f.subject.phrase);
            continue;
        }
        // joined marks a second subject introduced by a connector, as in "folder with a lock".
        if (reading.subjects.size() == 1 && f.afterConnector) reading.joined = true;
        reading.subjects.push_back(std::move(f.subject));
    }
    // "orange" or "square" alone names the thing, not a colour or a style.
    if (role == PromptRole::Positive && reading.subjects.empty() && !styleOrColourTerms.empty()) {
        for (const auto& term : styleOrColourTerms) reading.subjects.push_back(subjectOf(term, model.postings(term)));
        // The palette and style effects are undone, because those words now name the subject
        // instead.
        reading.palettes.clear();
        reading.style = StyleChoice{};
        reading.styleWords.clear();
    }
    // Sorting and deduplicating means a colour named twice gives only one palette.
    std::sort(reading.palettes.begin(), reading.palettes.end());
    reading.palettes.erase(std::unique(reading.palettes.begin(), reading.palettes.end()), reading.palettes.end());
    return reading;
}

}  // namespace nano
