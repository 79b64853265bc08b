/*
 * Builds the index terms that sources name directly. add() assigns each symbol its index and
 * writes weighted terms into content. It also records per-symbol word sets, word-to-symbol lists
 * and the best named strength per key. linkCeiling and coveringSymbols read that state later, so
 * they only see symbols already added.
 */
#include "SourceTerms.h"

#include "prompt/Words.h"

#include <algorithm>

namespace nano::builder {

namespace {

// Phrases below this are treated as tags when deciding whether to weaken a compound's tag.
constexpr float kKeywordStrength = 0.85f;  // names, aliases and keywords; tags are weaker

std::vector<std::string> keyWords(const std::string& key) { return splitWords(key); }

// A name drops its joiners ("with", "of") where they stand between two words it keeps.
bool isDroppedWord(const std::string& word) {
    return isGrammaticalWord(word) || word == "with" || word == "and";
}

}  // namespace

float SourceTerms::namedStrength(const NamedPhrase& phrase, const std::vector<std::string>& name) {
    const auto words = splitWords(phrase.text);
    float strength = phrase.strength;
    const auto kept = [](const std::string& w) { return !isDroppedWord(w); };
    // Weakens a phrase with kept words that starts or ends on a dropped word, such as one ending
    // in "with", to 0.8 of its strength.
    if (std::any_of(words.begin(), words.end(), kept) && (isDroppedWord(words.front()) || isDroppedWord(words.back())))
        strength *= kEdgeWordLeftOut;
    // "houses", "shopping bags": several of what the singular names; "face with tears of joy" is one face.
    const auto head = std::find_if(words.rbegin(), words.rend(), kept);
    // The head is the last kept word; a folded plural there ("houses") weakens the phrase.
    if (head != words.rend() && isFoldedPlural(*head)) strength *= kFoldedPluralName;
    if (phrase.strength < 1.0f && head != words.rend()) {
        // Only keywords and tags are adjusted against the name; a full-strength name is left as
        // is.
        const auto nameHead = std::find_if(name.rbegin(), name.rend(), kept);
        // The phrase must end on the name's head word, and every kept word must appear in the
        // name.
        const bool namesItsHead =
            nameHead != name.rend() && *nameHead == *head &&
            std::all_of(words.begin(), words.end(), [&](const auto& w) {
                return isDroppedWord(w) || std::find(name.begin(), name.end(), w) != name.end();
            });
        // Tag "cake" (0.6) of "birthday cake" becomes min(0.65, 0.95) = 0.65. Tag "magnifying
        // glass" (0.6) of "bell search" has a different head and falls to 0.6 × 0.9 = 0.54.
        if (namesItsHead)
            strength = std::min(strength + kNameHoldsPhrase, 1.0f - kNameHoldsPhrase);
        else if (phrase.strength < kKeywordStrength && std::count_if(name.begin(), name.end(), kept) > 1)
            strength *= kTagOfCompound;
    }
    return strength;
}

// The index is the symbol's future position in content.symbols, and the per-symbol word sets grow
// to match it. The symbol is pushed last, after all terms point at that index.
void SourceTerms::add(ModelContent& content, std::vector<FittedSymbol>&& symbols) {
    for (auto& fitted : symbols) {
        const auto index = static_cast<std::uint32_t>(content.symbols.size());
        nameWords_.resize(index + 1);
        allWords_.resize(index + 1);
        const std::vector<std::string> name =
            fitted.phrases.empty() ? std::vector<std::string>{} : splitWords(fitted.phrases.front().text);
        for (const auto& phrase : fitted.phrases) {
            for (const auto& word : keyWords(foldPhrase(phrase.text))) {
                // Only full-strength phrases count as the name for coveringSymbols' name test.
                if (phrase.strength >= 1.0f) nameWords_[index].insert(word);
                // The insert result keeps each symbol listed once per word, however many phrases
                // repeat it.
                if (allWords_[index].insert(word).second) symbolsOfWord_[word].push_back(index);
            }
        }
        for (const auto& phrase : fitted.phrases) {
            const std::string key = foldPhrase(phrase.text);
            if (key.empty()) continue;
            const float strength = namedStrength(phrase, name);
            float& kept = content.terms[key][index];
            kept = std::max(kept, strength);
            // bestNamed_ takes names and aliases by their original strength but records the
            // adjusted value, so a weakened plural name sets a lower ceiling.
            if (phrase.strength >= kNamedStrength) bestNamed_[key] = std::max(bestNamed_[key], strength);
        }
        // "magnifying glass tilted left" is a magnifying glass.
        const auto folded = keyWords(foldPhrase(fitted.phrases.empty() ? std::string() : fitted.phrases.front().text));
        // "magnifying glass tilted left" is also indexed as "magnifying glass" at 0.9, but only
        // for names of three or more words at full strength.
        if (folded.size() > 2 && fitted.phrases.front().strength >= 1.0f) {
            const std::string leading = folded[0] + ' ' + folded[1];
            float& kept = content.terms[leading][index];
            kept = std::max(kept, kLeadingWords);
            bestNamed_[leading] = std::max(bestNamed_[leading], kLeadingWords);
        }
        content.symbols.push_back(std::move(fitted.symbol));
    }
}

float SourceTerms::linkCeiling(const std::string& key) const {
    const auto found = bestNamed_.find(key);
    // A key named at 0.9 caps links at 0.85; unnamed keys leave links uncapped.
    return found == bestNamed_.end() ? 1.0f : found->second - kLinkMargin;
}

std::vector<std::pair<std::uint32_t, float>> SourceTerms::coveringSymbols(const std::string& key,
                                                                          std::size_t mostSymbols) const {
    const auto words = keyWords(key);
    std::vector<std::pair<std::uint32_t, float>> covering;
    // Single-word keys give nothing; the direct index already covers them.
    if (words.size() < 2) return covering;
    // Starting from the word with the fewest symbols keeps the candidate list short. A word no
    // symbol has counts 0, and the lookup below then returns nothing.
    const auto rarest = std::min_element(words.begin(), words.end(), [&](const auto& a, const auto& b) {
        const auto ofA = symbolsOfWord_.find(a), ofB = symbolsOfWord_.find(b);
        return (ofA == symbolsOfWord_.end() ? 0 : ofA->second.size()) <
               (ofB == symbolsOfWord_.end() ? 0 : ofB->second.size());
    });
    const auto candidates = symbolsOfWord_.find(*rarest);
    if (candidates == symbolsOfWord_.end()) return covering;
    std::vector<std::size_t> nameSizes;
    for (const std::uint32_t symbol : candidates->second) {
        const auto holds = [&](const std::set<std::string>& own) {
            return std::all_of(words.begin(), words.end(), [&](const auto& w) { return own.contains(w); });
        };
        if (!holds(allWords_[symbol])) continue;
        // For "rain cloud", a symbol named "cloud with rain" scores 0.92. One that only has "rain"
        // among its tags scores 0.88.
        covering.emplace_back(symbol, holds(nameWords_[symbol]) ? kNameCovers : kPhrasesCover);
    }
    // The strongest first, then the plainest name ("cloud-rain" before "cloud-rain-bolt").
    std::stable_sort(covering.begin(), covering.end(), [&](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return nameWords_[a.first].size() < nameWords_[b.first].size();
    });
    if (covering.size() > mostSymbols) covering.resize(mostSymbols);
    return covering;
}

}  // namespace nano::builder
