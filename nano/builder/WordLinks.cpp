/*
 * Builds index entries for WordNet lemmas. Each lemma's senses become postings by looking up the
 * index terms that its synonyms, related forms, gloss words or hypernyms already name, and those
 * postings are merged into the model's terms under a ceiling taken from the source terms. Linker
 * only reads content.terms and caches its lookups by word. addWordLinks gathers each lemma's
 * senses across nouns, verbs and adjectives, asks the linker for their postings and writes the
 * results into content.terms only after the linker is gone. A link's strength is a product of
 * three things: the term's own posting strength, the route's strength and the weight of the
 * sense's rank.
 */
#include "WordLinks.h"

#include "prompt/Words.h"
#include "sources/DeniedMarks.h"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>

namespace nano::builder {

namespace {

using Postings = std::map<std::uint32_t, float>;

constexpr std::size_t kSenses = 4;
// Weights by the sense's rank after the parts of speech are merged; senses past the fourth are not
// read.
constexpr std::array<float, kSenses> kSenseWeight = {1.0f, 0.94f, 0.88f, 0.84f};
constexpr float kAbstractSense = 0.92f;     // a sense that is no drawable thing
constexpr float kHeadNoun = 0.9f;           // "soft-finned fish" reached as "fish"
constexpr int kHypernymLevels = 7;
constexpr std::size_t kLongestLemma = 2;    // words
constexpr std::size_t kPostingsPerLemma = 6;  // the index is checked and copied when a model is opened

// Lexicographer files of things one can draw, and of abstract nouns, whose glosses are read.
bool isDrawable(char pos, int file) { return pos == 'n' && (file == 5 || file == 6 || file == 8 || file == 13 || file == 17 || file == 19 || file == 20 || file == 25); }
// Applies to nouns only. A noun in neither list still gets kAbstractSense in reach, but its gloss
// is not read.
bool isAbstract(char pos, int file) { return pos == 'n' && (file == 4 || file == 7 || file == 9 || file == 10 || file == 12 || file == 14 || file == 16 || file == 21 || file == 22 || file == 24 || file == 26); }

// Hypernyms too general to stand for anything drawable.
bool isTooGeneral(const std::string& word) {
    // Compared with words exactly as WordNet writes them, before folding, whether they are
    // hypernyms, their head nouns or gloss words.
    static const std::set<std::string> words = {
        "entity", "physical entity", "abstraction", "abstract entity", "object", "physical object", "whole",
        "unit", "thing", "matter", "attribute", "state", "act", "human action", "human activity", "event",
        "group", "grouping", "relation", "psychological feature", "measure", "quantity", "amount",
        "communication", "artifact", "artefact", "instrumentality", "instrumentation", "organism", "being",
        "living thing", "animate thing", "causal agent", "cause", "agent", "content", "cognitive content",
        "mental object", "cognition", "knowledge", "process", "physical process", "activity", "action",
        "change", "property", "quality", "condition", "situation", "part", "portion", "piece", "structure",
        "construction", "material", "stuff", "substance", "location", "region", "area", "place", "time",
        "work", "product", "production", "creation", "way", "means", "system", "form", "shape", "kind",
        "type", "sort", "word", "message", "subject matter", "collection", "aggregation", "accumulation",
        "assemblage", "social group", "people", "commodity", "trade good", "good", "article", "covering",
        "feeling", "idea", "concept", "conception", "construct", "category", "class", "set", "point",
        "component", "constituent", "element", "natural object", "happening", "occurrence", "occurrent",
        "natural event", "phenomenon", "person", "individual", "someone", "somebody", "mortal", "soul",
        "worker", "adult", "organization", "organisation", "unit of measurement", "point in time",
        "time period", "period", "period of time", "interval", "body part", "natural process", "change of state",
    };
    return words.contains(word);
}

class Linker {
public:
    // Holds references to content.terms and to the WordNet data, so both must outlive the linker.
    // The terms must not change while it runs, since lookups_ keeps pointers into them.
    Linker(const ModelContent& content, const WordNet& wordNet) : terms_(content.terms), wordNet_(wordNet) {}

    // What the lemma's senses reach, strongest first, at most kPostingsPerLemma.
    std::vector<std::pair<std::uint32_t, float>> reach(const std::string& lemma,
                                                        const std::vector<WordNet::SynsetId>& senses) {
        Postings reached;
        for (std::size_t rank = 0; rank < senses.size() && rank < kSenses; ++rank) {
            const WordNet::Synset* synset = wordNet_.synset(senses[rank]);
            if (!synset) continue;
            const char pos = senses[rank].pos;
            // Verbs, adjectives and drawable nouns keep the full rank weight, and other nouns are
            // scaled by kAbstractSense. Example: an abstract noun at rank 1 weighs 0.94 × 0.92 ≈
            // 0.865, so a synonym posting of 1.0 arrives at 0.85 × 0.865 ≈ 0.735.
            const float weight = kSenseWeight[rank] * (isDrawable(pos, synset->lexicographerFile) || pos != 'n' ? 1.0f : kAbstractSense);
            Postings found;
            for (const auto& word : synset->words)
                if (word != lemma) add(found, word, kSynonymStrength);
            for (const auto& pointer : synset->pointers)
                if (pointer.symbol == "+" || pointer.symbol == "\\" || pointer.symbol == "=")
                    if (const auto* related = wordNet_.synset(pointer.target))
                        for (const auto& word : related->words) add(found, word, kDerivedStrength);
            if (isAbstract(pos, synset->lexicographerFile))
                for (const auto& word : splitWords(synset->gloss))
                    if (!isFillerWord(word) && !isTooGeneral(word)) add(found, word, kGlossStrength);
            // Hypernyms are searched only when synonyms, related forms and gloss reached nothing
            // for this sense.
            if (found.empty()) addHypernyms(found, *synset);
            for (const auto& [symbol, strength] : found) {
                // Across senses, a symbol keeps its strongest route rather than a sum.
                float& kept = reached[symbol];
                kept = std::max(kept, strength * weight);
            }
        }
        std::vector<std::pair<std::uint32_t, float>> best(reached.begin(), reached.end());
        // Ties go to the lower symbol id, so which postings survive the cut to kPostingsPerLemma
        // is fixed.
        std::sort(best.begin(), best.end(), [](const auto& a, const auto& b) {
            return a.second > b.second || (a.second == b.second && a.first < b.first);
        });
        if (best.size() > kPostingsPerLemma) best.resize(kPostingsPerLemma);
        return best;
    }

private:
    // Caches by the unfolded word, misses included as null, since the same synonyms and hypernyms
    // recur across many lemmas.
    const Postings* termOf(const std::string& word) {
        const auto cached = lookups_.find(word);
        if (cached != lookups_.end()) return cached->second;
        const auto found = terms_.find(foldPhrase(word));
        const Postings* postings = found == terms_.end() ? nullptr : &found->second;
        lookups_.emplace(word, postings);
        return postings;
    }

    // Returns whether word is an index term at all, even if its postings add nothing new;
    // addHypernyms relies on this to skip the head-noun fallback.
    bool add(Postings& found, const std::string& word, float strength) {
        const Postings* postings = termOf(word);
        if (!postings) return false;
        for (const auto& [symbol, own] : *postings) {
            float& kept = found[symbol];
            kept = std::max(kept, own * strength);
        }
        return true;
    }

    // The nearest hypernyms that name something, or whose head noun does.
    void addHypernyms(Postings& found, const WordNet::Synset& synset) {
        std::vector<const WordNet::Synset*> level{&synset};
        // Climbs one level at a time and stops after the first level that reaches anything, or
        // after kHypernymLevels levels. Strength falls by kHypernymStep per level: 0.78 for direct
        // hypernyms, 0.74 one level above, 0.54 at the seventh.
        for (int depth = 0; depth < kHypernymLevels && found.empty() && !level.empty(); ++depth) {
            std::vector<const WordNet::Synset*> above;
            for (const auto* below : level)
                for (const auto& pointer : below->pointers)
                    if (pointer.symbol == "@" || pointer.symbol == "@i")
                        if (const auto* hypernym = wordNet_.synset(pointer.target)) above.push_back(hypernym);
            const float strength = kHypernymStrength - kHypernymStep * static_cast<float>(depth);
            for (const auto* hypernym : above)
                for (const auto& word : hypernym->words) {
                    if (isTooGeneral(word)) continue;
                    if (add(found, word, strength)) continue;
                    // Only a multiword hypernym that is no term falls back to its last word. At
                    // depth 0 that word enters at 0.78 × 0.9 = 0.702.
                    const auto space = word.rfind(' ');
                    if (space != std::string::npos && !isTooGeneral(word.substr(space + 1)))
                        add(found, word.substr(space + 1), strength * kHeadNoun);
                }
            level = std::move(above);
        }
    }

    const std::map<std::string, Postings>& terms_;
    const WordNet& wordNet_;
    std::unordered_map<std::string, const Postings*> lookups_;
};

}  // namespace

void addWordLinks(ModelContent& content, const WordNet& wordNet, const SourceTerms& sourceTerms) {
    std::map<std::string, std::vector<std::pair<std::uint32_t, float>>> links;
    {
        // The linker lives only in this block, so every lemma is linked from the terms as they
        // stood before any link is written below.
        Linker linker(content, wordNet);
        std::map<std::string, std::vector<WordNet::SynsetId>> senses;
        for (const char pos : {'n', 'v', 'a'})
            for (const auto& [lemma, ids] : wordNet.lemmas(pos)) {
                // A lemma with two or more spaces, so of three words or more, is skipped.
                if (std::count(lemma.begin(), lemma.end(), ' ') >= static_cast<long>(kLongestLemma)) continue;
                // "twitter" is a bird's sound, but also a mark of others: read as neither.
                if (namesADeniedMark(lemma)) continue;
                // One lemma can be a noun, a verb and an adjective; its ids from each part are
                // appended in that order.
                auto& all = senses[lemma];
                all.insert(all.end(), ids.begin(), ids.end());
            }
        for (auto& [lemma, ids] : senses) {
            // Senses of all parts of speech by their rank within their own part.
            std::stable_sort(ids.begin(), ids.end(), [&](const auto& a, const auto& b) {
                // Rank is the position in the lemma's own list for that part. Stable sorting keeps
                // noun before verb before adjective at equal rank, so noun senses [n1, n2] and
                // verb sense [v1] order as n1, v1, n2.
                const auto& own = wordNet.lemmas(a.pos).at(lemma);
                const auto& other = wordNet.lemmas(b.pos).at(lemma);
                return std::find(own.begin(), own.end(), a) - own.begin() <
                       std::find(other.begin(), other.end(), b) - other.begin();
            });
            // Links are keyed by the folded lemma; a later lemma folding to the same key replaces
            // the earlier one's links.
            if (auto reached = linker.reach(lemma, ids); !reached.empty()) links[foldPhrase(lemma)] = std::move(reached);
        }
    }
    for (const auto& [key, postings] : links) {
        // Folding can leave an empty key, which is never written.
        if (key.empty()) continue;
        // Whether the key already existed must be read before operator[] below creates it.
        const bool named = content.terms.contains(key);
        auto& term = content.terms[key];
        float ceiling = sourceTerms.linkCeiling(key);
        // For a key that is no term yet, the covering symbols enter at their own strength. Each
        // one lowers the ceiling to kLinkMargin below itself, so every link stays under all of
        // them.
        if (!named)
            for (const auto& [symbol, strength] : sourceTerms.coveringSymbols(key, kPostingsPerLemma)) {
                float& kept = term[symbol];
                kept = std::max(kept, strength);
                ceiling = std::min(ceiling, strength - kLinkMargin);
            }
        for (const auto& [symbol, strength] : postings) {
            float& kept = term[symbol];
            // A link never lowers an existing posting and never rises above the ceiling.
            kept = std::max(kept, std::min(strength, ceiling));
        }
    }
}

}  // namespace nano::builder
