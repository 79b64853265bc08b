#pragma once

#include "model/ModelWriter.h"

#include <string>
#include <vector>

namespace nano::builder {

// The languages whose emoji names and keywords reach the symbols.
const std::vector<std::string>& otherLanguages();

// Links the emoji names and keywords of CLDR's annotations in each language
// (annotations and derived annotations under cldrRoot/common) to the symbols
// that the emoji's English name finds, so "Schmetterling" and "gato" find what
// "butterfly" and "cat" do. A word that is already an English term keeps its
// English meaning ("gift"). Returns how many words were added.
std::size_t addOtherLanguages(ModelContent& content, const std::string& cldrRoot,
                              const std::vector<std::string>& languages);

inline constexpr float kForeignNameStrength = 0.95f;
inline constexpr float kForeignKeywordStrength = 0.8f;

}  // namespace nano::builder
