/*
 * Makes letter symbols from a font: "?", each capital letter and digit, and every ordered pair of
 * them. Each symbol is drawn as one path made of the glyph outlines placed side by side. A
 * PathWriter collects SVG path commands from FreeType's outline decomposer and shifts each glyph
 * right by the advances so far. A text is left out when the font lacks any of its characters or
 * cannot outline one. Each symbol's box is a square centred on the text.
 */
#include "sources/LetterSource.h"

#include "draw/SvgText.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <memory>

namespace nano::builder {

namespace {

struct LibraryRelease {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceRelease {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// Writes an outline as SVG path data in font units, y pointing down, moved right by advance.
struct PathWriter {
    std::string data;
    // The sum of the advances of the glyphs already written, in font units; it is added to every
    // x.
    double advance = 0;

    double x(const FT_Vector* point) const { return point->x + advance; }
    static double y(const FT_Vector* point) { return -double(point->y); }

    static PathWriter& of(void* user) { return *static_cast<PathWriter*>(user); }
    static int moveTo(const FT_Vector* to, void* user) {
        auto& writer = of(user);
        // Closing before each new contour, including the first contour of the next letter, keeps
        // every contour closed.
        if (!writer.data.empty()) writer.data += "Z";
        writer.data += svgFormat("M{} {}", {writer.x(to), y(to)});
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user) {
        auto& writer = of(user);
        writer.data += svgFormat("L{} {}", {writer.x(to), y(to)});
        return 0;
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        auto& writer = of(user);
        writer.data += svgFormat("Q{} {} {} {}", {writer.x(control), y(control), writer.x(to), y(to)});
        return 0;
    }
    static int cubicTo(const FT_Vector* first, const FT_Vector* second, const FT_Vector* to, void* user) {
        auto& writer = of(user);
        writer.data += svgFormat("C{} {} {} {} {} {}",
                                 {writer.x(first), y(first), writer.x(second), y(second), writer.x(to), y(to)});
        return 0;
    }
};

// The text's outlines side by side at their advances; nothing when a letter is missing.
std::optional<std::pair<std::string, double>> textPath(FT_Face face, std::u32string_view text) {
    static const FT_Outline_Funcs functions{&PathWriter::moveTo, &PathWriter::lineTo, &PathWriter::conicTo,
                                            &PathWriter::cubicTo, 0, 0};
    PathWriter writer;
    for (const char32_t letter : text) {
        const FT_UInt index = FT_Get_Char_Index(face, letter);
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return std::nullopt;
        if (FT_Outline_Decompose(&face->glyph->outline, &functions, &writer) != 0) return std::nullopt;
        // The advance is added after the glyph is written, so the first glyph sits at x 0 and the
        // second starts at the first one's advance.
        writer.advance += face->glyph->advance.x;
    }
    // Only the final contour still needs closing here; moveTo closed the earlier ones.
    if (!writer.data.empty()) writer.data += "Z";
    return std::pair{writer.data, writer.advance};
}

}  // namespace

std::vector<SourceSymbol> readLetters(const std::string& fontFile) {
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) return {};
    std::unique_ptr<FT_LibraryRec_, LibraryRelease> library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), fontFile.c_str(), 0, &rawFace) != 0) return {};
    std::unique_ptr<FT_FaceRec_, FaceRelease> face(rawFace);

    const std::u32string alphabet = U"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::vector<std::u32string> texts{U"?"};
    // With the pairs added there are 1 + 36 + 36 × 36 = 1333 texts.
    for (const char32_t first : alphabet) texts.emplace_back(1, first);
    for (const char32_t first : alphabet)
        for (const char32_t second : alphabet) texts.push_back({first, second});
    const double em = face->units_per_EM;
    std::vector<SourceSymbol> symbols;
    for (const auto& text : texts) {
        const auto path = textPath(face.get(), text);
        if (!path) continue;
        std::string name;
        // The texts are all ASCII, so each code point fits in one char.
        for (const char32_t letter : text) name += static_cast<char>(letter);
        // The source box: the text's advance wide, an em high from the ascender down.
        const double side = std::max(path->second, em);
        SourceSymbol symbol{name, SymbolKind::Letters, false, false, {},
                            "<path fill=\"currentColor\" d=\"" + path->first + "\"/>",
                            {static_cast<float>((path->second - side) / 2), static_cast<float>(-0.8 * em - (side - em) / 2),
                             static_cast<float>(side)}};
        symbols.push_back(std::move(symbol));
    }
    return symbols;
}

}  // namespace nano::builder
