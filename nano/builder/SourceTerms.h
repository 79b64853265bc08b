#pragma once

#include "SymbolSet.h"
#include "model/ModelWriter.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace nano::builder {

// The index terms the sources themselves name, kept apart from the links
// added after them (related phrases, other languages, WordNet), so that a
// link never outranks what a source names and a near name is read as the
// symbol that is closest to it.
class SourceTerms {
public:
    // Indexes each symbol under its phrases (see namedStrength), and under the
    // first two words of a longer name, and adds it to content.
    void add(ModelContent& content, std::vector<FittedSymbol>&& symbols);

    // The most a link may give a symbol under key: below every symbol a
    // source names it with by name or alias (kNamedStrength and up), by more
    // than the prompt reader's margin of equals; 1 when none does. Keywords
    // and tags do not bound a link ("print" is a keyword of paw prints, and a
    // printer first).
    float linkCeiling(const std::string& key) const;

    // Symbols whose own words hold every word of key: those whose names hold
    // them all ("rain cloud": "cloud with rain"), then those whose names and
    // other phrases do ("ice cream cone": an ice cream tagged "cone"),
    // strongest first, at most mostSymbols.
    std::vector<std::pair<std::uint32_t, float>> coveringSymbols(const std::string& key,
                                                                 std::size_t mostSymbols) const;

    // How strongly a source's phrase names the key it is indexed under, given
    // the words of the symbol's name as written: less when the key left out a
    // word at the phrase's edge ("ON! arrow" is not "arrow") or folded its
    // last word's plural ("houses" is not "house"); a little more for a
    // keyword or tag that is the name's last word, with the rest of the name
    // ("cake" for a birthday cake, not "computer" for a computer mouse), less
    // for a tag of a symbol whose name says more ("bell-search" under
    // "magnifying glass").
    static float namedStrength(const NamedPhrase& phrase, const std::vector<std::string>& name);

private:
    std::map<std::string, float> bestNamed_;
    std::map<std::string, std::vector<std::uint32_t>> symbolsOfWord_;  // every phrase's words
    std::vector<std::set<std::string>> nameWords_, allWords_;           // by symbol index, folded
};

inline constexpr float kNamedStrength = 0.9f;     // names and aliases
inline constexpr float kLinkMargin = 0.05f;      // the reader takes symbols within 0.04 of the best as equals
inline constexpr float kEdgeWordLeftOut = 0.8f;   // "ON! arrow" under "arrow"
inline constexpr float kNameHoldsPhrase = 0.05f;  // added to a keyword or tag the name holds
inline constexpr float kTagOfCompound = 0.9f;     // a tag of "bell-search" names a part of it
inline constexpr float kLeadingWords = 0.9f;      // "magnifying glass" of "magnifying glass tilted left"
inline constexpr float kNameCovers = 0.92f;       // every word of the key in the symbol's names
inline constexpr float kPhrasesCover = 0.88f;     // ... in its names and other phrases

}  // namespace nano::builder
