#pragma once

#include "IconModel.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nano {

// How well a prompt describes each exemplar, from 0 (nothing in common) to 1.
struct PromptMatch {
    std::vector<double> scores;  // one per exemplar; empty when no word is known
    std::vector<std::string> knownWords;
    std::vector<std::string> unknownWords;
};

// Matches prompts against the exemplars' captions by TF-IDF over concepts
// (words after the synonym table). An exemplar's score mixes how much of the
// prompt's weight all its captions together cover with the cosine similarity
// of its closest caption, so exact names beat names that merely contain the words.
class PromptMatcher {
public:
    explicit PromptMatcher(const IconModel& model);

    PromptMatch match(std::string_view prompt) const;

private:
    struct WeightedConcept {
        std::uint32_t conceptId;
        double weight;
    };
    using ConceptVector = std::vector<WeightedConcept>;  // sorted by concept, unit length

    std::vector<std::uint32_t> conceptsOf(const std::string& word) const;
    ConceptVector weigh(const std::vector<std::uint32_t>& concepts) const;

    std::vector<std::string> conceptNames_;
    std::unordered_map<std::string, std::uint32_t> conceptIds_;
    std::vector<double> inverseFrequency_;
    std::vector<std::vector<std::uint32_t>> exemplarConcepts_;  // sorted, unique
    std::vector<std::vector<ConceptVector>> captionVectors_;
};

}  // namespace nano
