/*
 * Reads a font file with FreeType and turns each character of kFaceCharacters that the face has
 * into a model glyph. FreeType's outline decomposer walks each unscaled, unhinted outline and
 * calls PathWriter's static callbacks. The writer is passed as the user pointer, and the callbacks
 * append SVG path commands to it. The library and the face are held by unique_ptrs with release
 * functors, so every early return frees them. The face is declared after the library, so it is
 * freed first.
 */
#include "sources/FaceSource.h"

#include "draw/SvgText.h"
#include "text/LatinCase.h"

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

// Writes an outline as SVG path data in font units, y pointing down.
struct PathWriter {
    std::string data;

    static double x(const FT_Vector* point) { return double(point->x); }
    // FreeType's y axis points up; negating y makes it point down, as SVG expects.
    static double y(const FT_Vector* point) { return -double(point->y); }

    static PathWriter& of(void* user) { return *static_cast<PathWriter*>(user); }
    static int moveTo(const FT_Vector* to, void* user) {
        auto& writer = of(user);
        // Each new contour after the first closes the one before it; readFace closes the last
        // contour after decomposing.
        if (!writer.data.empty()) writer.data += "Z";
        writer.data += svgFormat("M{} {}", {x(to), y(to)});
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user) {
        of(user).data += svgFormat("L{} {}", {x(to), y(to)});
        return 0;
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
        // FreeType's conic segments are quadratic Béziers, so they are written as SVG Q commands.
        of(user).data += svgFormat("Q{} {} {} {}", {x(control), y(control), x(to), y(to)});
        return 0;
    }
    static int cubicTo(const FT_Vector* first, const FT_Vector* second, const FT_Vector* to, void* user) {
        of(user).data += svgFormat("C{} {} {} {} {} {}", {x(first), y(first), x(second), y(second), x(to), y(to)});
        return 0;
    }
};

}  // namespace

std::optional<FaceGlyphs> readFace(const std::string& fontFile, std::string_view traits, std::uint16_t source) {
    FT_Library rawLibrary = nullptr;
    if (FT_Init_FreeType(&rawLibrary) != 0) return std::nullopt;
    std::unique_ptr<FT_LibraryRec_, LibraryRelease> library(rawLibrary);
    FT_Face rawFace = nullptr;
    if (FT_New_Face(library.get(), fontFile.c_str(), 0, &rawFace) != 0) return std::nullopt;
    std::unique_ptr<FT_FaceRec_, FaceRelease> face(rawFace);
    if (!FT_IS_SCALABLE(face.get()) || face->units_per_EM == 0) return std::nullopt;

    // The two zeros are the shift and delta of FT_Outline_Funcs, so points reach the callbacks in
    // font units unchanged.
    static const FT_Outline_Funcs functions{&PathWriter::moveTo, &PathWriter::lineTo, &PathWriter::conicTo,
                                            &PathWriter::cubicTo, 0, 0};
    FaceGlyphs read;
    const std::string style = face->style_name ? face->style_name : "";
    // A family "Sans" with style "Italic" and traits "sans, italic" gives "Sans Italic (sans,
    // italic)"; a style of "Regular" adds nothing.
    read.name = std::string(face->family_name ? face->family_name : "") + (style == "Regular" ? "" : " " + style) +
                " (" + std::string(traits) + ")";
    const auto em = static_cast<float>(face->units_per_EM);
    for (const char32_t character : kFaceCharacters) {
        const FT_UInt index = FT_Get_Char_Index(face.get(), character);
        // Missing characters, non-outline glyphs and glyphs without a positive advance are skipped
        // one by one; the face is rejected only if no glyph remains.
        if (index == 0 || FT_Load_Glyph(face.get(), index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || face->glyph->advance.x <= 0)
            continue;
        PathWriter writer;
        if (FT_Outline_Decompose(&face->glyph->outline, &functions, &writer) != 0 || writer.data.empty()) continue;
        writer.data += "Z";
        ModelSymbol glyph;
        glyph.name = utf8Of(character);
        glyph.kind = SymbolKind::FaceGlyph;
        glyph.source = source;
        glyph.drawing = "<path fill=\"currentColor\" d=\"" + writer.data + "\"/>";
        glyph.frame = {0.0f, -em, static_cast<float>(face->glyph->advance.x)};
        read.glyphs.push_back(std::move(glyph));
    }
    if (read.glyphs.empty()) return std::nullopt;
    return read;
}

}  // namespace nano::builder
