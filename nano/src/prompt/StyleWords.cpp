#include "prompt/StyleWords.h"

#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace nano {

namespace {

constexpr std::uint8_t bit(auto value) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(value)); }

std::uint16_t paletteMask(std::initializer_list<std::string_view> names) {
    std::uint16_t mask = 0;
    for (const auto name : names) mask |= static_cast<std::uint16_t>(1u << *paletteOfWord(name));
    return mask;
}

void glyphsOnly(StyleChoice& s) {
    s.colourSymbols = false;
    s.maskSymbols = true;
}

void emojiOnly(StyleChoice& s) {
    s.maskSymbols = false;
    s.colourSymbols = true;
}

using StyleEffect = std::function<void(StyleChoice&)>;

const std::unordered_map<std::string_view, StyleEffect>& styleEffects() {
    static const StyleEffect outline = [](StyleChoice& s) { glyphsOnly(s); s.outlineOnly = true; s.filledOnly = false; };
    static const StyleEffect filled = [](StyleChoice& s) { s.filledOnly = true; s.outlineOnly = false; };
    static const StyleEffect round = [](StyleChoice& s) { s.shapes = bit(TileShape::Circle); };
    static const StyleEffect light = [](StyleChoice& s) { s.tones = bit(Tone::Light); };
    static const StyleEffect pastel = [](StyleChoice& s) {
        s.tones = bit(Tone::Light);
        s.palettes = paletteMask({"red", "orange", "yellow", "green", "teal", "blue", "indigo", "purple", "pink"});
    };
    // A plain glyph on the background, unless a shadow was asked for, in a
    // colour of its own unless a colour word names another.
    static const StyleEffect bare = [](StyleChoice& s) {
        glyphsOnly(s);
        s.shapes = bit(TileShape::None);
        std::uint16_t distinct = 0;
        for (std::size_t p = 0; p < kPalettes.size(); ++p)
            if (kPalettes[p].bareGlyph) distinct |= static_cast<std::uint16_t>(1u << p);
        s.palettes &= distinct;
        if (s.treatments == StyleChoice{}.treatments) s.treatments = bit(Treatment::Plain);
    };
    static const StyleEffect flat = [](StyleChoice& s) {
        s.fills = bit(TileFill::Flat);
        s.treatments = bit(Treatment::Plain);
    };
    // No tile, whatever the symbol: on the background, without a shadow.
    static const StyleEffect tileless = [](StyleChoice& s) {
        s.shapes = bit(TileShape::None);
        s.treatments = bit(Treatment::Plain);
    };
    // A truly dark tile (under a third of full value) with a light glyph, in any palette.
    static const StyleEffect deep = [](StyleChoice& s) { s.tones = bit(Tone::Deep); };
    // Thin even strokes: an outline glyph, flat, without a shadow.
    static const StyleEffect lineArt = [](StyleChoice& s) {
        outline(s);
        s.fills = bit(TileFill::Flat);
        s.treatments = bit(Treatment::Plain);
    };
    static const StyleEffect blackAndWhite = [](StyleChoice& s) {
        glyphsOnly(s);
        s.palettes = paletteMask({"black", "white"});
    };
    static const StyleEffect minimal = [](StyleChoice& s) {
        glyphsOnly(s);
        s.badges = false;
        s.fills = bit(TileFill::Flat);
        s.treatments = bit(Treatment::Plain);
    };
    static const std::unordered_map<std::string_view, StyleEffect> effects = {
        {"flat", flat},
        {"gradient", [](StyleChoice& s) { s.fills = bit(TileFill::Gradient); }},
        {"shadow", [](StyleChoice& s) { s.treatments = bit(Treatment::SoftShadow); }},
        {"shadowed", [](StyleChoice& s) { s.treatments = bit(Treatment::SoftShadow); }},
        {"drop shadow", [](StyleChoice& s) { s.treatments = bit(Treatment::SoftShadow); }},
        {"soft shadow", [](StyleChoice& s) { s.treatments = bit(Treatment::SoftShadow); }},
        {"long shadow", [](StyleChoice& s) { s.treatments = bit(Treatment::LongShadow); }},
        {"outline", outline},
        {"outlined", outline},
        {"line", outline},
        {"filled", filled},
        {"solid", filled},
        {"round", round},
        {"circle", round},
        {"circular", round},
        {"rounded", [](StyleChoice& s) { s.shapes = bit(TileShape::RoundedSquare) | bit(TileShape::Squircle); }},
        {"square", [](StyleChoice& s) { s.shapes = bit(TileShape::RoundedSquare); }},
        {"squircle", [](StyleChoice& s) { s.shapes = bit(TileShape::Squircle); }},
        {"dark", deep},
        {"dark mode", deep},
        {"dark theme", deep},
        {"night mode", deep},
        {"dark background", deep},
        {"black background", deep},
        {"line art", lineArt},
        {"lineart", lineArt},
        {"line drawing", lineArt},
        {"transparent", tileless},
        {"transparent background", tileless},
        {"tileless", tileless},
        {"flat design", flat},
        {"light", light},
        {"pastel", pastel},
        {"pale", light},
        {"vivid", [](StyleChoice& s) {
             s.tones = bit(Tone::Dark);
             s.palettes = paletteMask({"red", "orange", "yellow", "green", "teal", "blue", "indigo", "purple", "pink"});
         }},
        {"bright", [](StyleChoice& s) { s.tones = bit(Tone::Dark); }},
        {"emoji", emojiOnly},
        {"colorful", emojiOnly},
        {"colourful", emojiOnly},
        {"glyph", glyphsOnly},
        {"monochrome", glyphsOnly},
        {"black and white", blackAndWhite},
        {"black white", blackAndWhite},
        {"minimal", minimal},
        {"minimalist", minimal},
        {"minimalistic", minimal},
        {"bare", bare},
        {"borderless", bare},
    };
    return effects;
}

}  // namespace

bool StyleChoice::allowsSymbol(const SymbolView& symbol) const {
    if (symbol.kind == SymbolKind::Colour) return colourSymbols;
    if (!maskSymbols) return false;
    if (outlineOnly && !symbol.outline) return false;
    if (filledOnly && symbol.outline) return false;
    return true;
}

bool applyStyleWord(std::string_view text, StyleChoice& style) {
    const auto found = styleEffects().find(text);
    if (found == styleEffects().end()) return false;
    found->second(style);
    return true;
}

bool isStyleWord(std::string_view text) { return styleEffects().contains(text); }

const std::vector<std::vector<std::string_view>>& stylePhrases() {
    static const std::vector<std::vector<std::string_view>> phrases = {
        {"black", "and", "white"}, {"black", "white"}, {"long", "shadow"}, {"drop", "shadow"}, {"soft", "shadow"},
        {"dark", "mode"}, {"dark", "theme"}, {"night", "mode"}, {"dark", "background"}, {"black", "background"},
        {"line", "art"}, {"line", "drawing"}, {"transparent", "background"},
        {"pixel", "art"}, {"hand", "drawn"}, {"paper", "cut"}, {"low", "poly"}, {"3d", "render"},
        {"clay", "style"}, {"flat", "design"},
    };
    return phrases;
}

bool isUnsupportedStyleWord(std::string_view word) {
    static const std::unordered_set<std::string_view> words = {
        "glossy", "gloss", "glassy", "glassmorphism", "neon", "3d", "shiny", "metallic", "chrome", "realistic",
        "photorealistic", "isometric", "skeuomorphic", "neumorphic", "neumorphism", "retro", "vintage",
        "cartoon", "cartoony", "watercolor", "watercolour", "grunge", "embossed", "textured", "glowing",
        "holographic", "sketchy", "pixelated", "lowpoly", "psychedelic", "8bit", "16bit",
        "glass", "sticker", "duotone", "handdrawn", "sketch", "doodle", "papercut", "clay", "claymorphism",
        "pixel art", "hand drawn", "paper cut", "low poly", "3d render", "clay style", "bevel", "beveled",
        "extruded", "translucent", "frosted", "glow",
    };
    return words.contains(word);
}

}  // namespace nano
