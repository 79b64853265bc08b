#pragma once

#include "SymbolSet.h"

#include <string>
#include <vector>

namespace nano::builder {

// Monogram letters from the outlines of the font file itself (read with
// FreeType, never through the system's font matching): A-Z, 0-9 and "?"
// alone and every pair of them, as paths painted in currentColor.
std::vector<SourceSymbol> readLetters(const std::string& fontFile);

}  // namespace nano::builder
