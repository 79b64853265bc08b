#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace nano::builder {

// Phrases that should find the pictures of other phrases too: program kinds
// ("music player", "web browser") and concepts the sources name by what they
// show ("settings" is a gear). Keys and values are written as a prompt would.
const std::map<std::string, std::vector<std::string>>& relatedPhrases();

// Program kinds and concepts whose own glyph in the sources says nothing of
// them at 32 pixels (a knot named "vpn", crossing waves named "voice", a
// space bar named "space"): their related phrases are drawn before it.
const std::set<std::string>& metaphorsFirst();

// How much of its own strength a symbol keeps when found through a related phrase.
inline constexpr float kRelatedStrength = 0.9f;

}  // namespace nano::builder
