#include "prompt/PromptReader.h"

#include "prompt/CompoundWords.h"
#include "prompt/TypoCorrection.h"
#include "prompt/Words.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace nano {

namespace {

constexpr std::size_t kLongestPhrase = 4;

enum class WordKind { Content, Colour, Style, Unsupported };

struct Token {
    std::string word;  // lower case, or a style phrase's words joined by spaces
    WordKind kind;
    Relation after;    // the relation word just before it
};

// The prompt's words told apart before any matching.
struct SortedWords {
    std::vector<Token> tokens;            // content, colour and style words in prompt order
    std::vector<std::string> fillers;     // name a subject only when nothing else does
    std::vector<std::string> negated;     // the words after "no" or "without", a group each
    std::vector<std::string> content;     // for a monogram
    bool cutShort = false;
    bool namesTile = false;               // a negative prompt's "tile" or "background"
};

std::size_t stylePhraseLength(const std::vector<std::string>& words, std::size_t at) {
    for (const auto& phrase : stylePhrases()) {
        if (at + phrase.size() > words.size()) continue;
        if (std::equal(phrase.begin(), phrase.end(), words.begin() + static_cast<std::ptrdiff_t>(at)))
            return phrase.size();
    }
    return 0;
}

// Relation words of one word, in English and the other languages the index holds.
const std::unordered_map<std::string_view, Relation>& relationWords() {
    static const std::unordered_map<std::string_view, Relation> words = {
        {"with", Relation::With},     {"and", Relation::And},      {"plus", Relation::And},
        {"beside", Relation::And},    {"in", Relation::Inside},    {"inside", Relation::Inside},
        {"within", Relation::Inside}, {"into", Relation::Inside},  {"on", Relation::On},
        {"onto", Relation::On},       {"atop", Relation::On},      {"upon", Relation::On},
        {"over", Relation::Over},     {"above", Relation::Over},   {"from", Relation::From},
        {"for", Relation::For},
        // German, French, Spanish, Italian, Portuguese, Dutch, the Nordic languages, Polish, Czech, Russian
        {"mit", Relation::With},      {"avec", Relation::With},    {"con", Relation::With},
        {"com", Relation::With},      {"met", Relation::With},     {"med", Relation::With},
        {"с", Relation::With},        {"im", Relation::Inside},    {"innerhalb", Relation::Inside},
        {"dans", Relation::Inside},   {"en", Relation::Inside},    {"dentro", Relation::Inside},
        {"em", Relation::Inside},     {"nel", Relation::Inside},   {"nella", Relation::Inside},
        {"в", Relation::Inside},      {"auf", Relation::On},       {"sur", Relation::On},
        {"sobre", Relation::On},      {"su", Relation::On},        {"sul", Relation::On},
        {"sulla", Relation::On},      {"op", Relation::On},        {"på", Relation::On},
        {"na", Relation::On},         {"на", Relation::On},        {"über", Relation::Over},
        {"au-dessus", Relation::Over}, {"encima", Relation::Over}, {"sopra", Relation::Over},
        {"над", Relation::Over},      {"und", Relation::And},      {"et", Relation::And},
        {"och", Relation::And},       {"og", Relation::And},       {"ja", Relation::And},
        {"и", Relation::And},         {"neben", Relation::And},    {"von", Relation::From},
        {"aus", Relation::From},      {"desde", Relation::From},   {"из", Relation::From},
        {"für", Relation::For},       {"pour", Relation::For},     {"para", Relation::For},
        {"per", Relation::For},       {"voor", Relation::For},     {"för", Relation::For},
        {"для", Relation::For},
        // Chinese and Japanese: "在" opens a place that a word after the thing names ("在盒子里")
        {"和", Relation::And},        {"与", Relation::And},       {"跟", Relation::And},
        {"ト", Relation::And},        {"带", Relation::With},      {"带有", Relation::With},
        {"在", Relation::Inside},     {"从", Relation::From},      {"给", Relation::For},
    };
    return words;
}

// Chinese words after a thing that say where the other is: "在笔记本电脑上" is on a laptop.
std::optional<Relation> placeAfter(std::string_view word) {
    if (word == "上" || word == "上面") return Relation::On;
    if (word == "里" || word == "里面" || word == "中" || word == "内") return Relation::Inside;
    return std::nullopt;
}

// The relation a word (or the words from it) names and how many words it takes; 0 when none.
std::size_t relationAt(const std::vector<std::string>& words, std::size_t at, Relation& relation) {
    const auto is = [&](std::size_t k, std::string_view word) { return at + k < words.size() && words[at + k] == word; };
    if (is(0, "on") && is(1, "top") && is(2, "of")) return relation = Relation::On, 3;
    if (is(0, "in") && is(1, "front") && is(2, "of")) return relation = Relation::Over, 3;
    if (is(0, "next") && is(1, "to")) return relation = Relation::And, 2;
    if (is(0, "inside") && is(1, "of")) return relation = Relation::Inside, 2;
    if (const auto found = relationWords().find(words[at]); found != relationWords().end())
        return relation = found->second, 1;
    return 0;
}

bool isNegation(std::string_view word) {
    static const std::unordered_set<std::string_view> words = {
        "no", "without", "sans", "ohne", "sin", "senza", "sem", "zonder", "utan", "uden", "uten",
        "bez", "без", "ilman", "没有", "无", "不要", "ナシ",
    };
    return words.contains(word);
}

// Words the reader knows itself, so that a compound is never split around them.
bool isReadersWord(std::string_view word) {
    return relationWords().contains(word) || isNegation(word) || placeAfter(word) || isFillerWord(word) ||
           isProgramKindWord(word) || paletteOfWord(word) || isStyleWord(word) || isUnsupportedStyleWord(word);
}

// "blue background", "transparent backdrop": the colour or style says all.
bool isBackgroundWord(std::string_view word) { return word == "background" || word == "backdrop" || word == "bg"; }

// In a negative prompt these name the tile behind the symbol.
bool isTileWord(std::string_view word) {
    return isBackgroundWord(word) || word == "tile" || word == "tiles" || word == "frame" || word == "border" ||
           word == "backgrounds" || word == "container" || word == "plate";
}

WordKind kindOf(std::string_view word) {
    if (paletteOfWord(word)) return WordKind::Colour;
    if (isStyleWord(word)) return WordKind::Style;
    if (isUnsupportedStyleWord(word)) return WordKind::Unsupported;
    return WordKind::Content;
}

SortedWords sortWords(std::string_view prompt, PromptRole role, const PartsModel& model) {
    std::vector<std::string> words = splitWords(prompt, kMostPromptWords + 1);
    SortedWords sorted;
    sorted.cutShort = words.size() > kMostPromptWords;
    if (sorted.cutShort) words.pop_back();
    words = splitCompounds(words, model, isReadersWord);
    Relation relation = Relation::None;
    bool negating = false;
    for (std::size_t i = 0; i < words.size();) {
        const std::string& word = words[i];
        if (role == PromptRole::Positive && isNegation(word)) {
            negating = true;
            sorted.negated.emplace_back();
            ++i;
            continue;
        }
        if (const auto place = placeAfter(word)) {
            if (!sorted.tokens.empty() && sorted.tokens.back().after != Relation::None)
                sorted.tokens.back().after = *place;
            ++i;
            continue;
        }
        Relation named = Relation::None;
        if (const std::size_t length = relationAt(words, i, named)) {
            negating = false;
            // Only between two things: "for kids" alone says nothing of a second subject.
            if (!sorted.tokens.empty()) relation = named;
            i += length;
            continue;
        }
        if (negating) {
            std::string& group = sorted.negated.back();
            group += (group.empty() ? "" : " ") + word;
            ++i;
            continue;
        }
        if (const std::size_t length = stylePhraseLength(words, i)) {
            std::string phrase;
            for (std::size_t k = i; k < i + length; ++k) phrase += (phrase.empty() ? "" : " ") + words[k];
            const WordKind kind = isStyleWord(phrase) ? WordKind::Style : WordKind::Unsupported;
            sorted.tokens.push_back({std::move(phrase), kind, Relation::None});
            i += length;
            continue;
        }
        ++i;
        if (role == PromptRole::Negative && isTileWord(word)) {
            sorted.namesTile = true;
        } else if (isBackgroundWord(word) && !sorted.tokens.empty() &&
                   sorted.tokens.back().kind != WordKind::Content) {
            continue;
        } else if (isFillerWord(word)) {
            if (!isGrammaticalWord(word)) sorted.fillers.push_back(word);
        } else {
            const WordKind kind = kindOf(word);
            if (kind != WordKind::Unsupported) sorted.content.push_back(word);
            // A style word between a relation and its subject leaves the relation to the subject.
            sorted.tokens.push_back({word, kind, kind == WordKind::Content ? relation : Relation::None});
            if (kind == WordKind::Content) relation = Relation::None;
        }
    }
    std::erase(sorted.negated, std::string());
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

// A plural as written gives back what folding took from the names that hold
// it ("houses": the houses, not a house), and the others give way.
void preferWrittenPlurals(std::vector<PostingRecord>& symbols, const std::string& words, const PartsModel& model) {
    for (const auto& word : splitWords(words)) {
        if (!isFoldedPlural(word)) continue;
        const auto holds = [&](const PostingRecord& posting) {
            const auto name = splitWords(model.symbol(posting.symbol).name);
            return std::find(name.begin(), name.end(), word) != name.end();
        };
        if (std::none_of(symbols.begin(), symbols.end(), holds)) continue;
        for (auto& posting : symbols)
            posting.strength = holds(posting) ? std::min(1.0f, posting.strength / kFoldedPluralName)
                                              : posting.strength * kFoldedPluralName;
    }
}

// The subject a folded phrase names; two words are also tried as one ("house plant", "houseplant").
std::optional<Subject> lookUp(std::string phrase, std::string words, const PartsModel& model) {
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
    std::vector<PostingRecord> symbols(postings.begin(), postings.end());
    preferWrittenPlurals(symbols, words, model);
    return Subject{std::move(phrase), std::move(symbols), std::move(words)};
}

// "folder with a lock" asks for two things even if "folder lock" is a phrase;
// "face with tears of joy" is one, as "tears of joy" names nothing.
bool joinsTwoSubjects(const std::vector<Token>& tokens, std::size_t from, std::size_t count, const PartsModel& model) {
    for (std::size_t k = from + 1; k < from + count; ++k)
        if (tokens[k].after != Relation::None && !model.postings(phraseOf(tokens, from, k - from)).empty() &&
            !model.postings(phraseOf(tokens, k, from + count - k)).empty())
            return true;
    return false;
}

struct Found {
    Subject subject;
    bool programKind;
    Relation after;
};

std::string wordsOf(const std::vector<Token>& tokens, std::size_t from, std::size_t count) {
    std::string words;
    for (std::size_t k = from; k < from + count; ++k) words += (words.empty() ? "" : " ") + tokens[k].word;
    return words;
}

void takeModifier(const Token& token, PromptReading& reading) {
    if (token.kind == WordKind::Unsupported) {
        reading.unsupportedStyleWords.push_back(token.word);
        return;
    }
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
            if (auto subject = lookUp(phraseOf(tokens, i, count), wordsOf(tokens, i, count), model)) {
                found.push_back({std::move(*subject), false, tokens[i].after});
                i += count;
                matched = true;
            }
        }
        if (matched) continue;
        const Token& token = tokens[i++];
        auto subject = lookUp(foldWord(token.word), token.word, model);
        if (token.kind != WordKind::Content && !(modifiersName && subject)) {
            takeModifier(token, reading);
        } else if (subject) {
            found.push_back({std::move(*subject), isProgramKindWord(token.word), token.after});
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
            if (reading.subjects.size() == 1) reading.relation = f.after;
            reading.subjects.push_back(std::move(f.subject));
        }
    }
    return reading;
}

bool isKnown(const std::vector<Token>& tokens, std::size_t from, std::size_t count, const PartsModel& model) {
    return lookUp(phraseOf(tokens, from, count), {}, model).has_value();
}

// Reads content words the index knows neither alone nor with a neighbour as the word they are a typo of.
std::vector<std::pair<std::string, std::string>> correctTypos(std::vector<Token>& tokens, const PartsModel& model) {
    std::vector<std::pair<std::string, std::string>> corrected;
    std::size_t checks = 0;
    for (std::size_t i = 0; i < tokens.size() && checks < kMostTypoChecks; ++i) {
        if (tokens[i].kind != WordKind::Content || isKnown(tokens, i, 1, model) ||
            (i > 0 && isKnown(tokens, i - 1, 2, model)) || (i + 1 < tokens.size() && isKnown(tokens, i, 2, model)))
            continue;
        ++checks;
        if (auto word = correctedWord(tokens[i].word, model)) {
            corrected.emplace_back(tokens[i].word, *word);
            tokens[i].word = std::move(*word);
        }
    }
    return corrected;
}

}  // namespace

PromptReading readPrompt(std::string_view prompt, const PartsModel& model, PromptRole role) {
    SortedWords words = sortWords(prompt, role, model);
    const auto corrected = correctTypos(words.tokens, model);
    PromptReading reading = match(words, model, false);
    if (role == PromptRole::Positive && reading.subjects.empty()) {
        // "orange" or "square" alone names the thing, not a colour or a style.
        if (PromptReading named = match(words, model, true); !named.subjects.empty()) reading = std::move(named);
    }
    if (role == PromptRole::Positive && reading.subjects.empty()) {
        for (const auto& filler : words.fillers) {
            auto subject = lookUp(foldWord(filler), filler, model);
            if (subject && reading.subjects.size() < kMostSubjects) reading.subjects.push_back(std::move(*subject));
        }
    }
    if (reading.colourPalettes) reading.style.palettes = reading.colourPalettes;
    reading.negatedPhrases = words.negated;
    reading.namesTile = words.namesTile;
    reading.correctedWords = corrected;
    reading.contentWords = words.content;
    reading.cutShort = words.cutShort;
    return reading;
}

}  // namespace nano
