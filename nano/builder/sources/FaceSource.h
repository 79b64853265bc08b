#pragma once

#include "model/ModelWriter.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nano::builder {

// The characters each typeface contributes, where it has them.
inline constexpr std::u32string_view kFaceCharacters =
    U"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz&?!#+-.@";

// A typeface's glyphs as the model keeps them: each character's outline as a
// path painted in currentColor, in font units with y pointing down and the
// origin on the baseline at the pen position, and its frame {0, -units per
// em, advance} (see ModelFormat.h, SymbolKind::FaceGlyph).
struct FaceGlyphs {
    std::string name;  // the font's family and style, and its traits: "Roboto Slab Bold (serif, bold)"
    std::vector<ModelSymbol> glyphs;
};

// Reads the face from the font file itself with FreeType (never through the
// system's font matching): TrueType, OpenType or WOFF. traits are the words
// the engine chooses faces by ("sans, bold"); source is the face's index among
// the model's sources. Nothing when the file does not open or holds none of
// the characters.
std::optional<FaceGlyphs> readFace(const std::string& fontFile, std::string_view traits, std::uint16_t source);

}  // namespace nano::builder
