/*
 * Maps style words and phrases to edits of a StyleChoice and says which symbols a choice allows.
 * styleEffects builds a table once, from each word or space-joined phrase to an effect on shapes,
 * tones, fills, treatments, palettes, designs or symbol kinds. applyStyleWord runs the effect for
 * one word and marks the choice as plain design when no designer style was named. stylePhrases
 * lists the word runs the reader joins before lookup, and isUnsupportedStyleWord names styles that
 * are recognised but not drawn.
 */
#include "prompt/StyleWords.h"

#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace nano {

namespace {

// Shifts into a uint8_t, so it holds only enum values 0 to 7. Shapes, tones, fills and treatments
// are built from it.
constexpr std::uint8_t bit(auto value) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(value)); }

// Each name must be a colour word that paletteOfWord knows, since its result is dereferenced
// unchecked. Bit p stands for palette p, as in colourPalettes.
std::uint16_t paletteMask(std::initializer_list<std::string_view> names) {
    std::uint16_t mask = 0;
    for (const auto name : names) mask |= static_cast<std::uint16_t>(1u << *paletteOfWord(name));
    return mask;
}

// Allows mask symbols only, so allowsSymbol rejects every colour symbol. emojiOnly is the reverse,
// and whichever runs last wins.
void glyphsOnly(StyleChoice& s) {
    s.colourSymbols = false;
    s.maskSymbols = true;
}

void emojiOnly(StyleChoice& s) {
    s.maskSymbols = false;
    s.colourSymbols = true;
}

using StyleEffect = std::function<void(StyleChoice&)>;

// Most effects assign a whole mask, so the later of two words wins: "light dark" ends with Deep.
// bare's palette narrowing and the designer styles' designs and shapes build on what came before.
// Shared effects are static locals, constructed on the first call before the map that copies them.
const std::unordered_map<std::string_view, StyleEffect>& styleEffects() {
    // outlineOnly and filledOnly are kept exclusive here and in filled, neon and sticker, because
    // allowsSymbol with both set would reject every mask symbol.
    static const StyleEffect outline = [](StyleChoice& s) { glyphsOnly(s); s.outlineOnly = true; s.filledOnly = false; };
    static const StyleEffect filled = [](StyleChoice& s) { s.filledOnly = true; s.outlineOnly = false; };
    static const StyleEffect round = [](StyleChoice& s) { s.shapes = bit(TileShape::Circle); };
    static const StyleEffect light = [](StyleChoice& s) { s.tones = bit(Tone::Light); };
    // These palettes stand only until colour words replace them, because readPrompt overwrites
    // style.palettes with colourPalettes whenever the prompt named any.
    static const StyleEffect pastel = [](StyleChoice& s) {
        s.tones = bit(Tone::Light);
        s.palettes = paletteMask({"red", "orange", "yellow", "green", "teal", "blue", "indigo", "purple", "pink"});
    };
    // A plain glyph on the background, unless a shadow was asked for, in a
    // colour of its own unless a colour word names another.
    static const StyleEffect bare = [](StyleChoice& s) {
        glyphsOnly(s);
        s.shapes = bit(TileShape::None);
        // Bit p stands for kPalettes[p]. The &= keeps only those palettes an earlier word such as
        // "pastel" allowed that also have bareGlyph set, and it can leave none.
        std::uint16_t distinct = 0;
        for (std::size_t p = 0; p < kPalettes.size(); ++p)
            if (kPalettes[p].bareGlyph) distinct |= static_cast<std::uint16_t>(1u << p);
        s.palettes &= distinct;
        // Treatments change only while they still equal a default StyleChoice's, so "shadow bare"
        // keeps its shadow. "bare shadow" gets the shadow anyway from the later word.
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
        // Calls the static outline effect above, which is already constructed because these
        // statics initialise in declaration order on the first call.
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
    // A designer style, in the tile, tone and symbols it is drawn with; it draws its own depth and shadows.
    const auto design = [](DesignStyle drawn, auto&& narrow) -> StyleEffect {
        return [drawn, narrow](StyleChoice& s) {
            // Several designer style words leave the seed to choose among them.
            const auto named = static_cast<std::uint16_t>(1u << static_cast<unsigned>(drawn));
            // A set holding kPlainDesign is replaced and any other set is added to. For "flat
            // neon", if designs started as kOpenDesigns, flat leaves kPlainDesign through
            // applyStyleWord and neon then sets neon alone.
            s.designs = (s.designs & StyleChoice::kPlainDesign) ? named : static_cast<std::uint16_t>(s.designs | named);
            s.treatments = bit(Treatment::Plain);
            // When some kTiles bit is present, all other shapes are dropped; a set with no kTiles
            // bit is left as it is. narrow runs afterwards, so isometric's own shape still
            // applies.
            if (s.shapes & StyleChoice::kTiles) s.shapes &= StyleChoice::kTiles;
            narrow(s);
        };
    };
    static const StyleEffect pixelArt = design(DesignStyle::PixelArt, [](StyleChoice& s) { s.fills = bit(TileFill::Flat); });
    static const StyleEffect neon = design(DesignStyle::Neon, [](StyleChoice& s) {
        glyphsOnly(s);
        s.outlineOnly = true;
        s.filledOnly = false;
        s.tones = bit(Tone::Deep);
        s.fills = bit(TileFill::Flat);
    });
    static const StyleEffect glossy = design(DesignStyle::Glossy, [](StyleChoice& s) { s.tones = bit(Tone::Dark); });
    static const StyleEffect isometric = design(DesignStyle::Isometric, [](StyleChoice& s) {
        s.shapes = bit(TileShape::RoundedSquare);
        s.tones = bit(Tone::Light);
        s.fills = bit(TileFill::Flat);
    });
    static const StyleEffect handDrawn = design(DesignStyle::HandDrawn, [](StyleChoice& s) {
        s.tones = bit(Tone::Light);
        s.fills = bit(TileFill::Flat);
    });
    static const StyleEffect duotone = design(DesignStyle::Duotone, [](StyleChoice& s) {
        s.tones = bit(Tone::Light);
        s.fills = bit(TileFill::Flat);
    });
    static const StyleEffect glass = design(DesignStyle::Glass, [](StyleChoice& s) { s.tones = bit(Tone::Dark); });
    static const StyleEffect paperCut = design(DesignStyle::PaperCut, [](StyleChoice& s) {
        s.tones = bit(Tone::Dark);
        s.fills = bit(TileFill::Flat);
    });
    static const StyleEffect sticker = design(DesignStyle::Sticker, [](StyleChoice& s) {
        s.tones = bit(Tone::Dark);
        s.filledOnly = true;
        s.outlineOnly = false;
    });
    // A key of several words is reached from a prompt only as a stylePhrases entry joined by
    // single spaces in sortWords, so each needs a matching phrase there. One-word spellings such
    // as "pixelart" stand alone.
    static const std::unordered_map<std::string_view, StyleEffect> effects = {
        {"pixel art", pixelArt},
        {"pixelart", pixelArt},
        {"pixel", pixelArt},
        {"pixelated", pixelArt},
        {"retro pixel art", pixelArt},
        {"8bit", pixelArt},
        {"8 bit", pixelArt},
        {"16bit", pixelArt},
        {"16 bit", pixelArt},
        {"pixelkunst", pixelArt},
        {"pixelgrafik", pixelArt},
        {"art pixel", pixelArt},
        {"arte de píxeles", pixelArt},
        {"píxel", pixelArt},
        {"像素", pixelArt},
        {"像素风", pixelArt},
        {"ドット絵", pixelArt},
        {"neon", neon},
        {"neon glow", neon},
        {"glowing", neon},
        {"glow", neon},
        {"néon", neon},
        {"neón", neon},
        {"霓虹", neon},
        {"ネオン", neon},
        {"glossy", glossy},
        {"gloss", glossy},
        {"shiny", glossy},
        {"3d", glossy},
        {"3d render", glossy},
        {"bevel", glossy},
        {"beveled", glossy},
        {"bevelled", glossy},
        {"embossed", glossy},
        {"extruded", glossy},
        {"glänzend", glossy},
        {"brillant", glossy},
        {"brillante", glossy},
        {"lucido", glossy},
        {"立体", glossy},
        {"isometric", isometric},
        {"isometrisch", isometric},
        {"isométrique", isometric},
        {"isométrico", isometric},
        {"isometrico", isometric},
        {"等距", isometric},
        {"アイソメトリック", isometric},
        {"hand drawn", handDrawn},
        {"handdrawn", handDrawn},
        {"hand made", handDrawn},
        {"sketch", handDrawn},
        {"sketchy", handDrawn},
        {"sketched", handDrawn},
        {"doodle", handDrawn},
        {"handgezeichnet", handDrawn},
        {"dessiné à la main", handDrawn},
        {"dibujado a mano", handDrawn},
        {"disegnato a mano", handDrawn},
        {"手绘", handDrawn},
        {"手描き", handDrawn},
        {"duotone", duotone},
        {"duo tone", duotone},
        {"two tone", duotone},
        {"bichromie", duotone},
        {"双色调", duotone},
        {"glass", glass},
        {"glassy", glass},
        {"glassmorphism", glass},
        {"frosted", glass},
        {"frosted glass", glass},
        {"translucent", glass},
        {"glas", glass},
        {"verre", glass},
        {"vidrio", glass},
        {"vetro", glass},
        {"玻璃", glass},
        {"ガラス", glass},
        {"paper cut", paperCut},
        {"papercut", paperCut},
        {"paper craft", paperCut},
        {"layered paper", paperCut},
        {"papierschnitt", paperCut},
        {"papier découpé", paperCut},
        {"papel cortado", paperCut},
        {"剪纸", paperCut},
        {"切り絵", paperCut},
        {"sticker", sticker},
        {"die cut", sticker},
        {"aufkleber", sticker},
        {"autocollant", sticker},
        {"pegatina", sticker},
        {"adesivo", sticker},
        {"贴纸", sticker},
        {"ステッカー", sticker},
        {"dunkelmodus", deep},
        {"mode sombre", deep},
        {"modo oscuro", deep},
        {"深色模式", deep},
        {"ダークモード", deep},
        {"strichzeichnung", lineArt},
        {"dessin au trait", lineArt},
        {"arte lineal", lineArt},
        {"线稿", lineArt},
        {"线条画", lineArt},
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
             // Uses the same nine palettes as pastel, but with the Dark tone instead of Light;
             // "bright" sets only the tone and keeps the palettes.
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

// Colour symbols depend only on colourSymbols. A mask symbol needs maskSymbols and must then fit
// the outline-only or filled-only restriction, if one is set.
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
    // Designs are saved so the check below can tell whether the effect touched them; unknown text
    // has already returned false with the style unchanged.
    const std::uint16_t designs = style.designs;
    found->second(style);
    // A style word other than a designer style asks for the plain icon of that style.
    if (style.designs == designs && designs == StyleChoice::kOpenDesigns) style.designs = StyleChoice::kPlainDesign;
    return true;
}

// Uses the same table, which the reader relies on to type tokens and joined phrases; sortWords
// reads a joined phrase missing from it as unsupported.
bool isStyleWord(std::string_view text) { return styleEffects().contains(text); }

// stylePhraseLength takes the first listed phrase that matches at a position, so a longer phrase
// must come before any shorter one it begins with. "low poly" and "clay style" have no effect and
// are read as unsupported.
const std::vector<std::vector<std::string_view>>& stylePhrases() {
    static const std::vector<std::vector<std::string_view>> phrases = {
        {"black", "and", "white"}, {"black", "white"}, {"long", "shadow"}, {"drop", "shadow"}, {"soft", "shadow"},
        {"dark", "mode"}, {"dark", "theme"}, {"night", "mode"}, {"dark", "background"}, {"black", "background"},
        {"line", "art"}, {"line", "drawing"}, {"transparent", "background"},
        {"pixel", "art"}, {"hand", "drawn"}, {"paper", "cut"}, {"low", "poly"}, {"3d", "render"},
        {"clay", "style"}, {"flat", "design"}, {"8", "bit"}, {"16", "bit"}, {"art", "pixel"},
        {"retro", "pixel", "art"}, {"arte", "de", "píxeles"}, {"neon", "glow"}, {"hand", "made"}, {"duo", "tone"},
        {"two", "tone"}, {"frosted", "glass"}, {"paper", "craft"}, {"layered", "paper"}, {"die", "cut"},
        {"dessiné", "à", "la", "main"}, {"dibujado", "a", "mano"}, {"disegnato", "a", "mano"},
        {"papier", "découpé"}, {"papel", "cortado"}, {"mode", "sombre"}, {"modo", "oscuro"},
        {"dessin", "au", "trait"}, {"arte", "lineal"},
    };
    return phrases;
}

// Single words are checked as tokens, while "low poly" and "clay style" match joined phrases.
// "retro" alone is unsupported, but "retro pixel art" is caught first as a style phrase.
bool isUnsupportedStyleWord(std::string_view word) {
    static const std::unordered_set<std::string_view> words = {
        "metallic", "chrome", "realistic", "photorealistic", "skeuomorphic", "neumorphic", "neumorphism",
        "retro", "vintage", "cartoon", "cartoony", "watercolor", "watercolour", "grunge", "textured",
        "holographic", "lowpoly", "psychedelic", "clay", "claymorphism", "low poly", "clay style",
    };
    return words.contains(word);
}

}  // namespace nano
