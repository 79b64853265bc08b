#pragma once

#include "SymbolSet.h"

#include <string>
#include <string_view>
#include <vector>

namespace nano::builder {

// The marks of a list, one a line ("#" starts a comment line), as sequences
// of words: "mickey", "death star", "file excel".
std::vector<std::vector<std::string>> readMarkList(std::string_view text);

// Marks of others (brands, products, franchises, characters, mascots): the
// list in denied-marks.txt beside this file.
const std::vector<std::vector<std::string>>& deniedMarks();

// Whether the words of text (a name, alias or tag) hold a denied mark.
bool namesADeniedMark(const std::string& text);

// Leaves out the symbols whose name holds a denied mark, and the aliases and
// tags of the others that hold one (a ghost tagged "pacman" stays a ghost);
// returns how many symbols were left out.
std::size_t dropDeniedMarks(std::vector<SourceSymbol>& symbols);

}  // namespace nano::builder
