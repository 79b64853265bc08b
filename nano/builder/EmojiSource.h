#pragma once

#include "SymbolSet.h"

#include <string>
#include <vector>

namespace nano::builder {

// The emoji that CLDR's English annotations name (annotations and derived
// annotations under cldrRoot/common), drawn from the colour emoji font at
// side x side. Skin tone variants and sequences the font cannot draw as one
// picture are left out.
std::vector<SourceSymbol> readEmoji(const std::string& cldrRoot, const std::string& fontFile, int side);

}  // namespace nano::builder
