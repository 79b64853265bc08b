#pragma once

#include "compose/Composition.h"
#include "model/PartsModel.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nano {

// Which values of each composition choice a prompt allows: bit k allows the
// value k of the enum (of TileShape, TileFill, Tone, Treatment) or palette k.
struct StyleChoice {
    static constexpr std::uint8_t kTiles = 0b1110;  // without a tile only when asked
    static constexpr std::uint16_t kOpenPaletteMask = (1u << kOpenPalettes) - 1;

    std::uint8_t shapes = kTiles;
    std::uint8_t fills = 0b11;
    std::uint8_t tones = 0b11;
    std::uint8_t treatments = 0b111;
    std::uint16_t palettes = kOpenPaletteMask;  // narrowed by tone words ("dark"); colour words replace it
    // The designer styles a seed chooses among when no style word names one
    // or asks for another look: those that suit any symbol on a tile.
    static constexpr std::uint16_t kOpenDesigns =
        1u << static_cast<unsigned>(DesignStyle::None) | 1u << static_cast<unsigned>(DesignStyle::Glossy) |
        1u << static_cast<unsigned>(DesignStyle::Duotone) | 1u << static_cast<unsigned>(DesignStyle::PaperCut) |
        1u << static_cast<unsigned>(DesignStyle::Sticker);
    static constexpr std::uint16_t kPlainDesign = 1u << static_cast<unsigned>(DesignStyle::None);

    std::uint16_t designs = kOpenDesigns;  // a designer style word names one; any other style word leaves it plain
    bool colourSymbols = true;
    bool maskSymbols = true;
    bool outlineOnly = false;
    bool filledOnly = false;
    bool badges = true;

    bool allowsSymbol(const SymbolView& symbol) const;
    // Whether a style word narrowed the symbols (to emoji, glyphs, outline or filled).
    bool narrowsSymbols() const { return !colourSymbols || !maskSymbols || outlineOnly || filledOnly; }
};

// Applies a style word or phrase ("dark", "long shadow", "black and white")
// to style; false when text is not one.
bool applyStyleWord(std::string_view text, StyleChoice& style);
bool isStyleWord(std::string_view text);
// Style phrases of two or three words, as splitWords gives them.
const std::vector<std::vector<std::string_view>>& stylePhrases();
// Styles nano cannot draw ("low poly", "watercolor"): reported, never a subject.
bool isUnsupportedStyleWord(std::string_view word);

}  // namespace nano
