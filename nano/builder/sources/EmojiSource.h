#pragma once

#include "SymbolSet.h"

#include <string>
#include <vector>

namespace nano::builder {

// The emoji of the Noto emoji SVG package unpacked at packageRoot (iconify
// JSON: icons.json, and chars.json from code point sequences to icon names)
// that CLDR's English annotations name (annotations and derived annotations
// under cldrRoot/common), matched by code point sequence. Skin tone variants
// are left out. Element ids are made unique with "e" and the emoji's number.
std::vector<SourceSymbol> readEmoji(const std::string& cldrRoot, const std::string& packageRoot);

}  // namespace nano::builder
