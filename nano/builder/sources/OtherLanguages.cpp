/*
 * Gives foreign emoji names and keywords the symbols that their emoji's English name already finds
 * in content.terms. Each annotation is matched to the English one by emoji sequence. Postings
 * gather in a separate map, where a word shared by several emoji keeps each symbol's highest
 * strength. Each word's best eight go into content.terms only after every language has been read.
 */
#include "sources/OtherLanguages.h"

#include "sources/CldrAnnotations.h"
#include "prompt/Words.h"

#include <algorithm>
#include <map>

namespace nano::builder {

namespace {

// Example: an English posting of 0.9 passes and, through a foreign name, becomes 0.9 * 0.95 =
// 0.855, while one of 0.8 is dropped.
constexpr float kMeaningStrength = 0.85f;  // the English name's own symbols, not what it reaches through related words
constexpr std::size_t kPostingsPerWord = 8;

}  // namespace

const std::vector<std::string>& otherLanguages() {
    static const std::vector<std::string> languages = {"de", "es", "fr", "it", "pt", "nl", "pl",
                                                       "ru", "ja", "zh", "sv", "da", "nb", "fi", "cs"};
    return languages;
}

std::size_t addOtherLanguages(ModelContent& content, const std::string& cldrRoot,
                              const std::vector<std::string>& languages) {
    const auto english = readCldrAnnotations(cldrRoot, "en");
    std::map<std::string, std::map<std::uint32_t, float>> added;
    for (const auto& language : languages)
        for (const auto& [sequence, annotation] : readCldrAnnotations(cldrRoot, language)) {
            const auto own = english.find(sequence);
            if (own == english.end() || own->second.name.empty()) continue;
            const auto meaning = content.terms.find(foldPhrase(own->second.name));
            if (meaning == content.terms.end()) continue;
            const auto link = [&](const std::string& text, float strength) {
                const std::string key = foldPhrase(text);
                // This check sees only the terms present before this call, so a word that is
                // already a term keeps its own postings untouched.
                if (key.empty() || content.terms.contains(key)) return;
                auto& postings = added[key];
                for (const auto& [symbol, own] : meaning->second) {
                    if (own < kMeaningStrength) continue;
                    float& kept = postings[symbol];
                    kept = std::max(kept, own * strength);
                }
            };
            if (!annotation.name.empty()) link(annotation.name, kForeignNameStrength);
            for (const auto& keyword : annotation.keywords) link(keyword, kForeignKeywordStrength);
        }
    for (auto& [key, postings] : added) {
        std::vector<std::pair<std::uint32_t, float>> best(postings.begin(), postings.end());
        // Strongest first, with ties going to the lower symbol id, so the cut to eight does not
        // depend on map order.
        std::sort(best.begin(), best.end(), [](const auto& a, const auto& b) {
            return a.second > b.second || (a.second == b.second && a.first < b.first);
        });
        if (best.size() > kPostingsPerWord) best.resize(kPostingsPerWord);
        content.terms[key] = {best.begin(), best.end()};
    }
    return added.size();
}

}  // namespace nano::builder
