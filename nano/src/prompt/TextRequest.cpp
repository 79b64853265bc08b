#include "prompt/TextRequest.h"

#include "compose/Composition.h"
#include "prompt/PromptReader.h"
#include "prompt/Words.h"
#include "text/LatinCase.h"
#include "text/TypeFaces.h"

#include <algorithm>
#include <array>
#include <utility>

namespace nano {

namespace {

// Text: a character, or capitals and digits ("letter G", "text MD"); Word: any
// word ("the word Go", "letters js"); Number: digits or a number word.
enum class Keyword { None, Text, Word, Number, Initials };

// The words that ask for text, in English and the other supported languages.
Keyword keywordOf(std::string_view word) {
    static constexpr std::pair<std::string_view, Keyword> kWords[] = {
        {"letter", Keyword::Text},        {"letters", Keyword::Word},      {"text", Keyword::Text},
        {"word", Keyword::Word},          {"character", Keyword::Text},    {"characters", Keyword::Word},
        {"number", Keyword::Number},      {"digit", Keyword::Number},      {"initial", Keyword::Initials},
        {"initials", Keyword::Initials},  {"monogram", Keyword::Initials},
        // de
        {"buchstabe", Keyword::Text},     {"buchstaben", Keyword::Word},   {"wort", Keyword::Word},
        {"großbuchstabe", Keyword::Text}, {"kleinbuchstabe", Keyword::Text},
        {"zahl", Keyword::Number},        {"ziffer", Keyword::Number},     {"nummer", Keyword::Number},
        {"initialen", Keyword::Initials}, {"monogramm", Keyword::Initials},
        // fr
        {"lettre", Keyword::Text},        {"lettres", Keyword::Word},      {"mot", Keyword::Word},
        {"texte", Keyword::Text},         {"chiffre", Keyword::Number},    {"nombre", Keyword::Number},
        {"numéro", Keyword::Number},      {"initiale", Keyword::Initials}, {"initiales", Keyword::Initials},
        {"monogramme", Keyword::Initials},
        // es, pt, it
        {"letra", Keyword::Text},         {"letras", Keyword::Word},       {"palabra", Keyword::Word},
        {"palavra", Keyword::Word},       {"texto", Keyword::Text},        {"lettera", Keyword::Text},
        {"lettere", Keyword::Word},       {"parola", Keyword::Word},       {"testo", Keyword::Text},
        {"número", Keyword::Number},      {"numero", Keyword::Number},     {"iniciales", Keyword::Initials},
        {"iniciais", Keyword::Initials},  {"iniziali", Keyword::Initials}, {"monograma", Keyword::Initials},
        {"monogramma", Keyword::Initials},
        // nl, sv, da, nb, fi
        {"woord", Keyword::Word},         {"tekst", Keyword::Text},        {"getal", Keyword::Number},
        {"bokstav", Keyword::Text},       {"bokstäver", Keyword::Word},    {"bogstav", Keyword::Text},
        {"bogstaver", Keyword::Word},     {"bokstaver", Keyword::Word},    {"ord", Keyword::Word},
        {"siffra", Keyword::Number},      {"tal", Keyword::Number},        {"initialer", Keyword::Initials},
        {"kirjain", Keyword::Text},       {"kirjaimet", Keyword::Word},    {"sana", Keyword::Word},
        {"teksti", Keyword::Text},        {"luku", Keyword::Number},       {"nimikirjaimet", Keyword::Initials},
        // pl, cs, ru
        {"litera", Keyword::Text},        {"litery", Keyword::Word},       {"słowo", Keyword::Word},
        {"liczba", Keyword::Number},      {"numer", Keyword::Number},      {"inicjały", Keyword::Initials},
        {"písmeno", Keyword::Text},       {"písmena", Keyword::Word},      {"slovo", Keyword::Word},
        {"číslo", Keyword::Number},       {"iniciály", Keyword::Initials}, {"буква", Keyword::Text},
        {"буквы", Keyword::Word},         {"слово", Keyword::Word},        {"текст", Keyword::Text},
        {"число", Keyword::Number},       {"цифра", Keyword::Number},      {"номер", Keyword::Number},
        {"инициалы", Keyword::Initials},  {"монограмма", Keyword::Initials},
    };
    for (const auto& [text, keyword] : kWords)
        if (word == text) return keyword;
    return Keyword::None;
}

// Number words up to twelve, in English, German, French, Spanish, Italian, Portuguese and Dutch.
std::string_view digitsOfWord(std::string_view word) {
    using Numbers = std::array<std::string_view, 13>;
    static constexpr std::array<Numbers, 7> kLanguages = {{
        {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve"},
        {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun", "zehn", "elf", "zwölf"},
        {"zéro", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf", "dix", "onze", "douze"},
        {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve", "diez", "once", "doce"},
        {"zero", "uno", "due", "tre", "quattro", "cinque", "sei", "sette", "otto", "nove", "dieci", "undici", "dodici"},
        {"zero", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove", "dez", "onze", "doze"},
        {"nul", "een", "twee", "drie", "vier", "vijf", "zes", "zeven", "acht", "negen", "tien", "elf", "twaalf"},
    }};
    static constexpr std::array<std::string_view, 13> kDigits = {"0", "1", "2",  "3",  "4",  "5", "6",
                                                                 "7", "8", "9", "10", "11", "12"};
    for (const Numbers& numbers : kLanguages)
        for (std::size_t i = 0; i < numbers.size(); ++i)
            if (word == numbers[i]) return kDigits[i];
    return {};
}

// Words between a keyword and its text ("the word", "monogram for").
bool isLinkWord(std::string_view word) {
    static constexpr std::string_view kWords[] = {"the", "for",  "of",  "de", "des", "du", "la",
                                                  "le",  "el",   "von", "für", "van", "di", "do"};
    return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

// Words that may stand before a keyword and belong to the request: articles of
// the supported languages, words of size and "case" ("the word", "das Wort", "a big letter",
// "upper case letter").
bool isArticleBeforeKeyword(std::string_view word) {
    static constexpr std::string_view kWords[] = {
        "the", "a",   "an",  "one", "single", "big", "large", "der", "die", "das", "den", "dem", "des", "ein", "eine",
        "einen", "einem", "einer", "le", "la", "les", "l", "un", "une", "el", "los", "las", "una", "uno", "il", "lo",
        "gli", "i", "o", "os", "as", "um", "uma", "het", "een", "de", "en", "ett", "et", "det", "case"};
    return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

// Case words before a keyword: "capital letter r" is "R", "lowercase letter A" "a".
enum class CaseWord { None, Capital, Small };
CaseWord caseWordOf(std::string_view word) {
    static constexpr std::string_view kCapital[] = {"capital", "uppercase", "upper", "majuscule", "mayúscula",
                                                    "maiuscola", "maiúscula", "großbuchstabe", "versal"};
    static constexpr std::string_view kSmall[] = {"small", "lowercase", "lower", "minuscule", "minúscula",
                                                  "minuscola", "kleinbuchstabe"};
    if (std::find(std::begin(kCapital), std::end(kCapital), word) != std::end(kCapital)) return CaseWord::Capital;
    if (std::find(std::begin(kSmall), std::end(kSmall), word) != std::end(kSmall)) return CaseWord::Small;
    return CaseWord::None;
}

// Words that name the typeface itself ("in a serif font"): not subjects beside text.
bool isFontWord(std::string_view word) {
    static constexpr std::string_view kWords[] = {"font",   "fonts",    "typeface",  "typefaces", "lettering",
                                                  "schrift", "schriftart", "fuente", "fonte",     "lettertype",
                                                  "style"};
    return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

struct Token {
    std::size_t begin, end;  // bytes of the prompt
    std::string written;
    std::string lower;       // as splitWords folds it
};

// A code point of UTF-8 text at `at`, and its length in bytes.
std::pair<char32_t, std::size_t> codePointAt(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    if (at + length > text.size()) return {U'\uFFFD', 1};
    char32_t c = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    return {c, length};
}

bool isQuote(char32_t c) { return c == U'"' || (c >= 0x201C && c <= 0x201F) || c == 0xAB || c == 0xBB; }

// Whether a code point is part of a word: letters and digits of any script.
bool inWord(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return !(c == 0xA0 || c == 0xAB || c == 0xBB || (c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) ||
             (c >= 0xFF00 && c <= 0xFF0F));
}

// The prompt's words, up to the number the prompt reader reads.
std::vector<Token> tokensOf(std::string_view prompt) {
    std::vector<Token> tokens;
    for (std::size_t at = 0; at < prompt.size() && tokens.size() < kMostPromptWords;) {
        const auto [c, length] = codePointAt(prompt, at);
        if (!inWord(c)) {
            at += length;
            continue;
        }
        std::size_t end = at;
        while (end < prompt.size() && inWord(codePointAt(prompt, end).first)) end += codePointAt(prompt, end).second;
        Token token{at, end, std::string(prompt.substr(at, end - at)), {}};
        for (const auto& word : splitWords(token.written)) token.lower += word;
        tokens.push_back(std::move(token));
        at = end;
    }
    return tokens;
}

bool hasLower(std::string_view text) {
    const std::u32string points = codePoints(text);
    return std::any_of(points.begin(), points.end(), isSmallLetter);
}
bool hasUpper(std::string_view text) {
    const std::u32string points = codePoints(text);
    return std::any_of(points.begin(), points.end(), isCapitalLetter);
}

// A name's word, that its initial stands for.
bool isNameWord(const Token& token) {
    return !isGrammaticalWord(token.lower) && !isConnectorWord(token.lower) && !traitOfWord(token.lower) &&
           keywordOf(token.lower) == Keyword::None && token.lower != "on" && token.lower != "in";
}

std::string initialOf(const Token& token) {
    return token.written.substr(0, codePointAt(token.written, 0).second);
}

struct Found {
    std::string text;
    std::size_t firstToken, endToken;  // the tokens the request covers
    std::size_t begin, end;            // its bytes, quotes included
    CaseWord caseWord = CaseWord::None;
};

// The text a keyword at tokens[at] asks for.
std::optional<Found> afterKeyword(const std::vector<Token>& tokens, std::size_t at, Keyword keyword) {
    std::size_t next = at + 1;
    while (next + 1 < tokens.size() && isLinkWord(tokens[next].lower)) ++next;
    Found found{{}, at, next, tokens[at].begin, tokens[at].end};
    const auto take = [&](std::size_t last) {
        found.endToken = last + 1;
        found.end = tokens[last].end;
    };
    if (keyword == Keyword::Initials) {
        std::size_t end = next;
        while (end < tokens.size() && end < next + 3 && isNameWord(tokens[end])) ++end;
        // Letters of one case as written ("initials AB", "initials kp", "monogram A"), not a name.
        const std::string& written = next < tokens.size() ? tokens[next].written : std::string();
        const bool oneCase = !(hasLower(written) && hasUpper(written));
        if (next < tokens.size() && characterCount(written) <= 3 && oneCase && end <= next + 1 &&
            (end > next || !hasLower(written))) {
            found.text = written;
            take(next);
            return found;
        }
        if (end > next) {
            for (std::size_t k = next; k < end; ++k) found.text += initialOf(tokens[k]);
            take(end - 1);
            return found;
        }
        // A name before the word: "Zentask monogram".
        std::size_t begin = at;
        while (begin > 0 && begin + 3 > at && isNameWord(tokens[begin - 1])) --begin;
        if (begin == at) return std::nullopt;
        for (std::size_t k = begin; k < at; ++k) found.text += initialOf(tokens[k]);
        found.firstToken = begin;
        found.begin = tokens[begin].begin;
        return found;
    }
    if (next >= tokens.size()) return std::nullopt;
    if (keyword == Keyword::Number && !digitsOfWord(tokens[next].lower).empty()) {
        found.text = digitsOfWord(tokens[next].lower);
        take(next);
        return found;
    }
    // "text editor" and "letter opener" name things, not text.
    const std::string& written = tokens[next].written;
    if (keyword != Keyword::Word && characterCount(written) > 1 && hasLower(written)) return std::nullopt;
    // Letters written apart: "letters J S".
    std::size_t last = next;
    if (characterCount(tokens[next].written) == 1)
        while (last + 1 < tokens.size() && characterCount(tokens[last + 1].written) == 1 &&
               !isGrammaticalWord(tokens[last + 1].lower) && last + 1 < next + kMostTextCharacters + 1)
            ++last;
    for (std::size_t k = next; k <= last; ++k) found.text += tokens[k].written;
    take(last);
    return found;
}

// A token of one to four capitals or digits with a capital ("K", "JS", "B2"),
// unless it is "A" or "I" starting a sentence, or the whole prompt is in
// capitals; a prompt of one character is that character ("ß").
bool isBareCapitals(const std::vector<Token>& tokens, std::size_t at, bool promptHasLower) {
    const std::string& text = tokens[at].written;
    if (tokens.size() == 1 && characterCount(text) == 1) return true;
    if (text.empty() || characterCount(text) > kMostTextCharacters || !hasUpper(text) || hasLower(text)) return false;
    if (tokens.size() == 1) return true;
    return promptHasLower && ((text != "A" && text != "I") || at + 1 == tokens.size());
}

// Takes the articles and case words right before a request's keyword into it.
void withWordsBefore(const std::vector<Token>& tokens, Found& found) {
    std::size_t first = found.firstToken;
    while (first > 0 && first + 3 > found.firstToken) {
        const std::string& word = tokens[first - 1].lower;
        if (const CaseWord caseWord = caseWordOf(word); caseWord != CaseWord::None)
            found.caseWord = caseWord;
        else if (!isArticleBeforeKeyword(word))
            break;
        --first;
    }
    if (first == found.firstToken) return;
    found.firstToken = first;
    found.begin = tokens[first].begin;
}

// Colour words that say the text's colour become the style words that draw
// it so: "white on black" a white text on a black tile, "black on white" a
// dark text on a white tile, "red on white" or "red letter" a red text on a pale tile.
void colourTheText(const std::vector<Token>& tokens, const Found& found, std::string& rest) {
    const auto outside = [&](std::size_t k) { return k < found.firstToken || k >= found.endToken; };
    const auto colour = [&](std::size_t k) { return k < tokens.size() && outside(k) && paletteOfWord(tokens[k].lower); };
    const auto inkOn = [](const std::string& ink, const std::string& tile) {
        if (ink == "white") return " " + tile + " bright";
        // A white tile takes the dark ink of its palette; a coloured ink, a pale tile of its colour.
        if (tile == "white") return (ink == "black" || ink == "gray" || ink == "grey") ? std::string(" white light")
                                                                                      : " " + ink + " light";
        return " " + tile + " bright";
    };
    for (std::size_t k = 0; k + 2 < tokens.size(); ++k)
        if (colour(k) && tokens[k + 1].lower == "on" && colour(k + 2)) {
            const std::string words = inkOn(tokens[k].lower, tokens[k + 2].lower);
            std::fill(rest.begin() + static_cast<std::ptrdiff_t>(tokens[k].begin),
                      rest.begin() + static_cast<std::ptrdiff_t>(tokens[k + 2].end), ' ');
            rest += words;
            return;
        }
    if (found.firstToken > 0 && colour(found.firstToken - 1)) {
        const std::string& ink = tokens[found.firstToken - 1].lower;
        rest += ink == "white" ? " bright" : " light";
    }
}

std::optional<Found> findRequest(std::string_view prompt, const std::vector<Token>& tokens) {
    // A quoted string.
    for (std::size_t at = 0; at < prompt.size();) {
        const auto [c, length] = codePointAt(prompt, at);
        if (!isQuote(c)) {
            at += length;
            continue;
        }
        std::size_t close = at + length;
        while (close < prompt.size() && !isQuote(codePointAt(prompt, close).first))
            close += codePointAt(prompt, close).second;
        if (close >= prompt.size()) break;
        std::string_view inner = prompt.substr(at + length, close - at - length);
        while (!inner.empty() && inner.front() == ' ') inner.remove_prefix(1);
        while (!inner.empty() && inner.back() == ' ') inner.remove_suffix(1);
        const std::size_t end = close + codePointAt(prompt, close).second;
        if (!inner.empty()) {
            std::size_t first = 0;
            while (first < tokens.size() && tokens[first].begin < at) ++first;
            std::size_t last = first;
            while (last < tokens.size() && tokens[last].begin < end) ++last;
            Found found{std::string(inner), first, last, at, end};
            // A keyword right before the quotes belongs to the request: "the word "GO"".
            if (first > 0 && keywordOf(tokens[first - 1].lower) != Keyword::None) {
                found.firstToken = first - 1;
                found.begin = tokens[first - 1].begin;
                withWordsBefore(tokens, found);
            }
            return found;
        }
        at = end;
    }
    for (std::size_t k = 0; k < tokens.size(); ++k)
        if (const Keyword keyword = keywordOf(tokens[k].lower); keyword != Keyword::None)
            if (auto found = afterKeyword(tokens, k, keyword)) {
                if (found->firstToken == k) withWordsBefore(tokens, *found);
                // A keyword of its own case: "Großbuchstabe".
                if (const CaseWord caseWord = caseWordOf(tokens[k].lower); caseWord != CaseWord::None)
                    found->caseWord = caseWord;
                return found;
            }
    const bool promptHasLower = hasLower(prompt);
    for (std::size_t k = 0; k < tokens.size(); ++k)
        if (isBareCapitals(tokens, k, promptHasLower)) return Found{tokens[k].written, k, k + 1, tokens[k].begin, tokens[k].end};
    return std::nullopt;
}

}  // namespace

std::optional<TypeTrait> traitOfWord(std::string_view word) {
    static constexpr std::pair<std::string_view, TypeTrait> kWords[] = {
        {"sans", kSansTrait},       {"serif", kSerifTrait},         {"slab", kSerifTrait},
        {"mono", kMonoTrait},       {"monospace", kMonoTrait},      {"monospaced", kMonoTrait},
        {"typewriter", kMonoTrait}, {"rounded", kRoundedTrait},     {"display", kDisplayTrait},
        {"playful", kDisplayTrait}, {"bold", kBoldTrait},           {"heavy", kHeavyTrait},
        {"thin", kThinTrait},       {"hairline", kThinTrait},       {"italic", kItalicTrait},
        {"slanted", kItalicTrait},  {"condensed", kCondensedTrait}, {"narrow", kCondensedTrait},
        {"capitals", kCapitalsTrait},
    };
    for (const auto& [text, trait] : kWords)
        if (word == text) return trait;
    return std::nullopt;
}

std::size_t characterCount(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

TextReading readTextRequest(std::string_view prompt) {
    const std::vector<Token> tokens = tokensOf(prompt);
    TextReading reading;
    std::string rest(prompt);
    const auto blank = [&](std::size_t begin, std::size_t end) {
        std::fill(rest.begin() + static_cast<std::ptrdiff_t>(begin), rest.begin() + static_cast<std::ptrdiff_t>(end), ' ');
    };
    auto found = findRequest(prompt, tokens);
    if (!found) {
        reading.rest = std::move(rest);
        return reading;
    }
    blank(found->begin, found->end);
    for (std::size_t k = found->firstToken; k < found->endToken && k < tokens.size(); ++k)
        blank(tokens[k].begin, tokens[k].end);
    if (characterCount(found->text) > kMostTextCharacters) {
        reading.tooLong.push_back(found->text);
        reading.rest = std::move(rest);
        return reading;
    }
    TextRequest request;
    request.text = found->caseWord == CaseWord::Capital ? inCapitals(found->text)
                   : found->caseWord == CaseWord::Small ? inSmallLetters(found->text)
                                                        : found->text;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        if (k >= found->firstToken && k < found->endToken) continue;
        if (isFontWord(tokens[k].lower)) {
            blank(tokens[k].begin, tokens[k].end);
            continue;
        }
        const auto trait = traitOfWord(tokens[k].lower);
        // "sans-serif" is one trait.
        if (!trait || (*trait == kSerifTrait && k > 0 && tokens[k - 1].lower == "sans")) {
            if (trait) blank(tokens[k].begin, tokens[k].end);
            continue;
        }
        request.traits |= *trait;
        blank(tokens[k].begin, tokens[k].end);
    }
    colourTheText(tokens, *found, rest);
    request.before = rest.substr(0, found->begin);
    for (std::size_t k = std::min(found->firstToken, tokens.size()); k-- > 0;) {
        if (tokens[k].end > found->begin || isGrammaticalWord(tokens[k].lower)) continue;
        request.afterConnector = isConnectorWord(tokens[k].lower);
        break;
    }
    reading.request = std::move(request);
    reading.rest = std::move(rest);
    return reading;
}

}  // namespace nano
