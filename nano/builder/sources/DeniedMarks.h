#pragma once

#include "SymbolSet.h"

#include <string>
#include <vector>

namespace nano::builder {

// Marks of others (brands, products, characters, mascots) as sequences of
// words: "mickey", "death star", "file excel".
const std::vector<std::vector<std::string>>& deniedMarks();

// Whether the words of text (a name, alias or tag) hold a denied mark.
bool namesADeniedMark(const std::string& text);

// Leaves out the symbols whose name holds a denied mark, and the aliases and
// tags of the others that hold one (a ghost tagged "pacman" stays a ghost);
// returns how many symbols were left out.
std::size_t dropDeniedMarks(std::vector<SourceSymbol>& symbols);

}  // namespace nano::builder
