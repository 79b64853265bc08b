#pragma once

#include "model/PartsModel.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace nano {

// A typeface of the model: a source whose symbols are face glyphs (see
// ModelFormat.h), with the traits its name lists ("Roboto Slab Bold (serif,
// bold)": the words traitOfWord knows, in the parentheses).
struct TypeFace {
    std::uint16_t source = 0;
    std::uint16_t traits = 0;  // TypeTrait bits
    float unitsPerEm = 0;
    float capitalHeight = 0;  // the ink height of its "H", in font units
    float stemGap = 0;        // the narrowest gap between the inks of "HH", in font units; 0: set without kerning
    std::map<char32_t, std::uint32_t> glyphs;  // character -> face glyph symbol
};

// The faces text is set in, and how they meet the traits asked.
struct FaceChoice {
    std::vector<const TypeFace*> faces;
    bool slanted = false;         // italic asked, set as upright faces slanted
    std::uint16_t unmet = 0;      // asked traits that the faces lack
};

// The model's typefaces, read once from its face glyphs.
class TypeFaces {
public:
    explicit TypeFaces(const PartsModel& model);

    const std::vector<TypeFace>& faces() const { return faces_; }

    // The faces that hold every character of text (a space is a word space)
    // and suit what the traits ask: all of the asked traits, and unless asked
    // neither thin, italic nor condensed, and bold; failing that, when italic
    // is asked, the upright faces that suit the other traits, to be slanted;
    // failing that, every face with the asked traits; failing that, those
    // with the most of them. A face of capitals alone sets no text with small letters.
    FaceChoice facesFor(std::u32string_view text, std::uint16_t asked) const;

private:
    std::vector<TypeFace> faces_;
};

// The traits a face's source name lists in its parentheses.
std::uint16_t traitsOfFaceName(std::string_view name);

// UTF-8 text as code points (a malformed byte as U+FFFD).
std::u32string codePoints(std::string_view text);

}  // namespace nano
