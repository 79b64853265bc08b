#pragma once

#include "SymbolSet.h"

#include <string>
#include <vector>

namespace nano::builder {

// Monogram letters drawn from a font as alpha masks at side x side: each of
// A-Z, 0-9 and "?" alone, and every pair of A-Z and 0-9.
std::vector<SourceSymbol> drawLetters(const std::string& fontFile, int side);

}  // namespace nano::builder
