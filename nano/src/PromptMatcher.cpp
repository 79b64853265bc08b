/*
 * Builds a concept index from a model's vocabulary and captions once, then scores prompts against
 * it. The constructor maps vocabulary words to concept ids through wordConcepts. For each exemplar
 * it keeps a sorted, unique concept set for coverage and per-caption lists for cosine. It counts
 * how many exemplars each concept appears in and derives smoothed inverse frequencies. weigh turns
 * any concept list into a unit-length vector sorted by id, and match reads only this precomputed
 * state.
 */
#include "PromptMatcher.h"

#include "Words.h"

#include <algorithm>
#include <cmath>

namespace nano {

namespace {

// This is the share of the score given to coverage; the closest caption's cosine gets the rest.
constexpr double kCoverageShare = 0.9;

// Dot product of two concept vectors sorted by id, merged in one pass; for unit-length inputs it
// equals their cosine.
double cosine(const auto& a, const auto& b) {
    double sum = 0.0;
    auto i = a.begin();
    auto j = b.begin();
    while (i != a.end() && j != b.end()) {
        if (i->conceptId < j->conceptId) {
            ++i;
        } else if (j->conceptId < i->conceptId) {
            ++j;
        } else {
            sum += i->weight * j->weight;
            ++i;
            ++j;
        }
    }
    return sum;
}

}  // namespace

PromptMatcher::PromptMatcher(const IconModel& model) {
    std::vector<std::vector<std::uint32_t>> vocabularyConcepts(model.vocabulary.size());
    for (std::size_t w = 0; w < model.vocabulary.size(); ++w)
        for (const auto& name : wordConcepts(model.vocabulary[w])) {
            // Ids are handed out in first-seen order, so conceptIds_ and conceptNames_ stay
            // inverse of each other.
            auto [it, added] = conceptIds_.emplace(name, conceptNames_.size());
            if (added) conceptNames_.push_back(name);
            vocabularyConcepts[w].push_back(it->second);
        }

    std::vector<std::uint32_t> documentFrequency(conceptNames_.size(), 0);
    std::vector<std::vector<std::vector<std::uint32_t>>> captionConcepts(model.count());
    exemplarConcepts_.resize(model.count());
    for (std::size_t i = 0; i < model.count(); ++i) {
        auto& all = exemplarConcepts_[i];
        for (const auto& caption : model.captions[i]) {
            auto& concepts = captionConcepts[i].emplace_back();
            for (std::uint32_t word : caption)
                concepts.insert(concepts.end(), vocabularyConcepts[word].begin(),
                                vocabularyConcepts[word].end());
            all.insert(all.end(), concepts.begin(), concepts.end());
        }
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        // Each concept counts once per exemplar however many captions repeat it, so
        // documentFrequency never exceeds count().
        for (std::uint32_t c : all) ++documentFrequency[c];
    }
    inverseFrequency_.resize(conceptNames_.size());
    const double documents = static_cast<double>(model.count());
    for (std::size_t c = 0; c < conceptNames_.size(); ++c)
        inverseFrequency_[c] = std::log((documents + 1.0) / (documentFrequency[c] + 1.0)) + 1.0;

    captionVectors_.resize(model.count());
    for (std::size_t i = 0; i < model.count(); ++i)
        for (const auto& concepts : captionConcepts[i])
            captionVectors_[i].push_back(weigh(concepts));
}

std::vector<std::uint32_t> PromptMatcher::conceptsOf(const std::string& word) const {
    std::vector<std::uint32_t> ids;
    for (const auto& name : wordConcepts(word)) {
        if (auto found = conceptIds_.find(name); found != conceptIds_.end())
            ids.push_back(found->second);
    }
    return ids;
}

PromptMatcher::ConceptVector PromptMatcher::weigh(const std::vector<std::uint32_t>& concepts) const {
    std::vector<std::uint32_t> sorted = concepts;
    std::sort(sorted.begin(), sorted.end());
    ConceptVector vector;
    // Repeats of a concept add its weight again, so a concept that appears twice counts double
    // before normalising.
    for (std::uint32_t c : sorted) {
        if (!vector.empty() && vector.back().conceptId == c)
            vector.back().weight += inverseFrequency_[c];
        else
            vector.push_back({c, inverseFrequency_[c]});
    }
    double length = 0.0;
    for (const auto& entry : vector) length += entry.weight * entry.weight;
    length = std::sqrt(length);
    // An empty concept list yields an empty vector, so this division never runs with a zero
    // length.
    for (auto& entry : vector) entry.weight /= length;
    return vector;
}

PromptMatch PromptMatcher::match(std::string_view prompt) const {
    PromptMatch result;
    std::vector<std::uint32_t> promptConcepts;
    for (const auto& word : splitWords(prompt)) {
        // Words with no concepts at all are dropped silently; words whose concepts the corpus
        // lacks are listed as unknown.
        if (wordConcepts(word).empty()) continue;
        const auto ids = conceptsOf(word);
        (ids.empty() ? result.unknownWords : result.knownWords).push_back(word);
        promptConcepts.insert(promptConcepts.end(), ids.begin(), ids.end());
    }
    // Empty scores tell the caller that no word was known.
    if (promptConcepts.empty()) return result;

    const ConceptVector query = weigh(promptConcepts);
    double queryMass = 0.0;
    for (const auto& entry : query) queryMass += entry.weight;
    result.scores.resize(exemplarConcepts_.size());
    for (std::size_t i = 0; i < exemplarConcepts_.size(); ++i) {
        const auto& concepts = exemplarConcepts_[i];
        double covered = 0.0;
        for (const auto& entry : query)
            if (std::binary_search(concepts.begin(), concepts.end(), entry.conceptId))
                covered += entry.weight;
        double bestCosine = 0.0;
        for (const auto& caption : captionVectors_[i])
            bestCosine = std::max(bestCosine, cosine(query, caption));
        // With query weights 0.6 and 0.8, only the second covered and a best cosine of 0.5, the
        // score is 0.9 * 0.8 / 1.4 + 0.1 * 0.5 ≈ 0.56.
        result.scores[i] =
            kCoverageShare * covered / queryMass + (1.0 - kCoverageShare) * bestCosine;
    }
    return result;
}

}  // namespace nano
