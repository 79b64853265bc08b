#pragma once

#include "SourceTerms.h"
#include "model/ModelWriter.h"
#include "sources/WordNet.h"

namespace nano::builder {

// Links every English noun, verb and adjective of WordNet to the symbols its
// senses reach, when the model is built. A lemma's senses count most
// frequent and drawable (things, animals, food, plants) first; each reaches
// the terms of the index through its synonyms, derivationally related forms
// and pertainyms ("print" -> "printer", "translator" -> "translate"), through
// the words of its gloss for abstract nouns ("teamwork" -> "team"), and,
// failing those, through its nearest hypernyms or their head nouns
// ("goldfish" -> "fish", "sedan" -> "car"). What a lemma reaches goes into the
// index under the lemma at a lower strength than the term it came through,
// and below every symbol a source names the lemma with by name or alias
// (SourceTerms::linkCeiling). A lemma of several words that is no term yet
// is first the symbols whose own words hold all of its words ("rain cloud":
// a cloud with rain), its links below them.
// A lemma that names a mark of others (denied-marks.txt) is not linked.
void addWordLinks(ModelContent& content, const WordNet& wordNet, const SourceTerms& sourceTerms);

inline constexpr float kSynonymStrength = 0.85f;
inline constexpr float kDerivedStrength = 0.8f;
inline constexpr float kHypernymStrength = 0.78f;  // less kHypernymStep a level up
inline constexpr float kHypernymStep = 0.04f;
inline constexpr float kGlossStrength = 0.6f;

}  // namespace nano::builder
