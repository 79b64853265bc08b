/*
 * Maps a colour word to an index into kPalettes, first folding synonyms onto palette names, and
 * gives readable names for tile shapes, treatments and design styles.
 */
#include "compose/Composition.h"

#include <unordered_map>

namespace nano {

// Matching is exact and case-sensitive, so "Grey" finds nothing; "navy" becomes "indigo" and
// returns 6, while "black" and "white" return 11 and 12 even though they lie outside
// kOpenPalettes.
std::optional<std::uint8_t> paletteOfWord(std::string_view word) {
    static const std::unordered_map<std::string_view, std::string_view> aliases = {
        {"amber", "yellow"}, {"gold", "yellow"}, {"golden", "yellow"}, {"lime", "green"},
        {"turquoise", "teal"}, {"cyan", "teal"}, {"aqua", "teal"}, {"navy", "indigo"},
        {"azure", "blue"}, {"violet", "purple"}, {"lilac", "purple"}, {"magenta", "pink"},
        {"silver", "gray"}, {"grey", "gray"}, {"crimson", "red"},
    };
    // An alias is replaced only once, so each alias value must itself be a palette name rather
    // than another alias.
    if (const auto alias = aliases.find(word); alias != aliases.end()) word = alias->second;
    for (std::size_t p = 0; p < kPalettes.size(); ++p)
        if (kPalettes[p].name == word) return static_cast<std::uint8_t>(p);
    return std::nullopt;
}

const char* shapeName(TileShape shape) {
    switch (shape) {
        case TileShape::None: return "no tile";
        case TileShape::RoundedSquare: return "rounded square";
        case TileShape::Squircle: return "squircle";
        case TileShape::Circle: return "circle";
    }
    // Reached only for a value outside the listed enumerators, such as a byte cast from out of
    // range.
    return "";
}

const char* treatmentName(Treatment treatment) {
    switch (treatment) {
        case Treatment::Plain: return "plain";
        case Treatment::SoftShadow: return "soft shadow";
        case Treatment::LongShadow: return "long shadow";
    }
    return "";
}

const char* designName(DesignStyle design) {
    switch (design) {
        case DesignStyle::None: return "plain";
        case DesignStyle::PixelArt: return "pixel art";
        case DesignStyle::Neon: return "neon";
        case DesignStyle::Glossy: return "glossy";
        case DesignStyle::Isometric: return "isometric";
        case DesignStyle::HandDrawn: return "hand drawn";
        case DesignStyle::Duotone: return "duotone";
        case DesignStyle::Glass: return "glass";
        case DesignStyle::PaperCut: return "paper cut";
        case DesignStyle::Sticker: return "sticker";
    }
    return "";
}

}  // namespace nano
