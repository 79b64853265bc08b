#include "prompt/PromptReader.h"

#include "prompt/Words.h"

#include <algorithm>
#include <optional>

namespace nano {

namespace {

constexpr std::size_t kLongestPhrase = 4;

enum class WordKind { Content, Colour, Style };

struct Token {
    std::string word;  // lower case, or a style phrase's words joined by spaces
    WordKind kind;
    bool afterConnector;
};

// The prompt's words told apart before any matching.
struct SortedWords {
    std::vector<Token> tokens;            // content, colour and style words in prompt order
    std::vector<std::string> fillers;     // name a subject only when nothing else does
    std::vector<std::string> unsupported;
    std::vector<std::string> content;     // for a monogram
    bool cutShort = false;
};

std::size_t stylePhraseLength(const std::vector<std::string>& words, std::size_t at) {
    for (const auto& phrase : stylePhrases()) {
        if (at + phrase.size() > words.size()) continue;
        if (std::equal(phrase.begin(), phrase.end(), words.begin() + static_cast<std::ptrdiff_t>(at)))
            return phrase.size();
    }
    return 0;
}

SortedWords sortWords(std::string_view prompt) {
    std::vector<std::string> words = splitWords(prompt, kMostPromptWords + 1);
    SortedWords sorted;
    sorted.cutShort = words.size() > kMostPromptWords;
    if (sorted.cutShort) words.pop_back();
    bool connector = false;
    for (std::size_t i = 0; i < words.size();) {
        if (const std::size_t length = stylePhraseLength(words, i)) {
            std::string phrase;
            for (std::size_t k = i; k < i + length; ++k) phrase += (phrase.empty() ? "" : " ") + words[k];
            sorted.tokens.push_back({std::move(phrase), WordKind::Style, connector});
            connector = false;
            i += length;
            continue;
        }
        const std::string& word = words[i++];
        if (isConnectorWord(word)) {
            connector = true;
        } else if (isUnsupportedStyleWord(word)) {
            sorted.unsupported.push_back(word);
        } else if (isFillerWord(word)) {
            if (!isGrammaticalWord(word)) sorted.fillers.push_back(word);
        } else {
            const WordKind kind = paletteOfWord(word) ? WordKind::Colour
                                  : isStyleWord(word) ? WordKind::Style
                                                      : WordKind::Content;
            sorted.content.push_back(word);
            sorted.tokens.push_back({word, kind, connector});
            connector = false;
        }
    }
    return sorted;
}

std::string phraseOf(const std::vector<Token>& tokens, std::size_t from, std::size_t count) {
    std::string phrase;
    for (std::size_t k = from; k < from + count; ++k) {
        if (!phrase.empty()) phrase += ' ';
        phrase += foldWord(tokens[k].word);
    }
    return phrase;
}

bool onlyModifiers(const std::vector<Token>& tokens, std::size_t from, std::size_t count) {
    return std::all_of(tokens.begin() + static_cast<std::ptrdiff_t>(from),
                       tokens.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](const Token& token) { return token.kind != WordKind::Content; });
}

// The subject a folded phrase names; two words are also tried as one ("house plant", "houseplant").
std::optional<Subject> lookUp(std::string phrase, const PartsModel& model) {
    auto postings = model.postings(phrase);
    if (postings.empty() && std::count(phrase.begin(), phrase.end(), ' ') == 1) {
        std::string closed = phrase;
        std::erase(closed, ' ');
        if (auto joined = model.postings(closed); !joined.empty()) {
            phrase = std::move(closed);
            postings = joined;
        }
    }
    if (postings.empty()) return std::nullopt;
    return Subject{std::move(phrase), std::vector<PostingRecord>(postings.begin(), postings.end())};
}

// "folder with a lock" asks for two things even if "folder lock" is a phrase;
// "face with tears of joy" is one, as "tears of joy" names nothing.
bool joinsTwoSubjects(const std::vector<Token>& tokens, std::size_t from, std::size_t count, const PartsModel& model) {
    for (std::size_t k = from + 1; k < from + count; ++k)
        if (tokens[k].afterConnector && !model.postings(phraseOf(tokens, from, k - from)).empty() &&
            !model.postings(phraseOf(tokens, k, from + count - k)).empty())
            return true;
    return false;
}

struct Found {
    Subject subject;
    bool programKind;
    bool afterConnector;
};

void takeModifier(const Token& token, PromptReading& reading) {
    if (const auto palette = paletteOfWord(token.word))
        reading.colourPalettes |= static_cast<std::uint16_t>(1u << *palette);
    else
        applyStyleWord(token.word, reading.style);
    reading.styleWords.push_back(token.word);
}

// Matches the tokens against the index. With modifiersName, colour and style
// words that the index knows name subjects ("orange", "orange square").
PromptReading match(const SortedWords& words, const PartsModel& model, bool modifiersName) {
    PromptReading reading;
    std::vector<Found> found;
    const auto& tokens = words.tokens;
    for (std::size_t i = 0; i < tokens.size();) {
        bool matched = false;
        for (std::size_t count = std::min(kLongestPhrase, tokens.size() - i); count >= 2 && !matched; --count) {
            if (!modifiersName && onlyModifiers(tokens, i, count)) continue;
            if (joinsTwoSubjects(tokens, i, count, model)) continue;
            if (auto subject = lookUp(phraseOf(tokens, i, count), model)) {
                found.push_back({std::move(*subject), false, tokens[i].afterConnector});
                i += count;
                matched = true;
            }
        }
        if (matched) continue;
        const Token& token = tokens[i++];
        auto subject = lookUp(foldWord(token.word), model);
        if (token.kind != WordKind::Content && !(modifiersName && subject)) {
            takeModifier(token, reading);
        } else if (subject) {
            found.push_back({std::move(*subject), isProgramKindWord(token.word), token.afterConnector});
        } else {
            reading.unknownWords.push_back(token.word);
        }
    }

    const bool anyRealSubject = std::any_of(found.begin(), found.end(), [](const Found& f) { return !f.programKind; });
    for (auto& f : found) {
        if (f.programKind && anyRealSubject) {
            reading.ignoredWords.push_back(f.subject.phrase);
        } else if (reading.subjects.size() == kMostSubjects) {
            reading.droppedSubjects.push_back(f.subject.phrase);
        } else {
            if (reading.subjects.size() == 1 && f.afterConnector) reading.joined = true;
            reading.subjects.push_back(std::move(f.subject));
        }
    }
    return reading;
}

}  // namespace

PromptReading readPrompt(std::string_view prompt, const PartsModel& model, PromptRole role) {
    const SortedWords words = sortWords(prompt);
    PromptReading reading = match(words, model, false);
    if (role == PromptRole::Positive && reading.subjects.empty()) {
        // "orange" or "square" alone names the thing, not a colour or a style.
        if (PromptReading named = match(words, model, true); !named.subjects.empty()) reading = std::move(named);
    }
    if (role == PromptRole::Positive && reading.subjects.empty()) {
        for (const auto& filler : words.fillers) {
            auto subject = lookUp(foldWord(filler), model);
            if (subject && reading.subjects.size() < kMostSubjects) reading.subjects.push_back(std::move(*subject));
        }
    }
    if (reading.colourPalettes) reading.style.palettes = reading.colourPalettes;
    reading.unsupportedStyleWords = words.unsupported;
    reading.contentWords = words.content;
    reading.cutShort = words.cutShort;
    return reading;
}

}  // namespace nano
