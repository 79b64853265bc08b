// Every face glyph of the built model, drawn from its path as icons are
// drawn, covers what FreeType itself draws of the font file's glyph: a fault
// in turning outlines into paths (curves, contour direction, fill rule)
// shows as ink missing or added.

#include "draw/SvgRenderer.h"
#include "model/ModelReader.h"
#include "text/TextSetter.h"
#include "text/TypeFaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace nano {
namespace {

// The font file of each face, by the family and style its source is named by.
struct FaceFile {
    // The model's source name must start with this name followed by " (". So "Roboto" matches
    // "Roboto (…)" but not "Roboto Bold (…)".
    const char* name;
    std::string file;
};

// Most faces come from fixed system font paths. The two woff2 faces come from the package folder
// given by NANO_ICON_SOURCES_DIR. A face of the model with no entry here fails the test.
std::vector<FaceFile> faceFiles() {
    const std::string roboto = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/";
    const std::string slab = "/usr/share/fonts/opentype/roboto/slab/";
    const std::string npm = NANO_ICON_SOURCES_DIR;
    return {{"Open Sans Bold", "/usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf"},
            {"Roboto", roboto + "Roboto-Regular.ttf"},
            {"Roboto Bold", roboto + "Roboto-Bold.ttf"},
            {"Roboto Black", roboto + "Roboto-Black.ttf"},
            {"Roboto Thin", roboto + "Roboto-Thin.ttf"},
            {"Roboto Italic", roboto + "Roboto-Italic.ttf"},
            {"Roboto Bold Italic", roboto + "Roboto-BoldItalic.ttf"},
            {"Roboto Condensed Bold", "/usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Bold.ttf"},
            {"Roboto Slab", slab + "RobotoSlab-Regular.otf"},
            {"Roboto Slab Bold", slab + "RobotoSlab-Bold.otf"},
            {"Roboto Slab Thin", slab + "RobotoSlab-Thin.otf"},
            {"Go Mono", "/usr/share/fonts/fonts-go/Go-Mono.ttf"},
            {"Go Mono Bold", "/usr/share/fonts/fonts-go/Go-Mono-Bold.ttf"},
            {"Chewy", npm + "/chewy/package/files/chewy-latin-400-normal.woff2"},
            {"Luckiest Guy", npm + "/luckiest-guy/package/files/luckiest-guy-latin-400-normal.woff2"}};
}

// These deleters let unique_ptr release the FreeType library and face handles on every exit path,
// including a failed ASSERT.
struct LibraryRelease {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceRelease {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};

// Pictures of kSide pixels showing 1.4 em from 0.2 em left of the origin and 1.1 em above the baseline.
constexpr int kSide = 256;
// For a 2048-unit em, the viewBox becomes -409.6 -2252.8 2867.2 2867.2. That puts the baseline
// 1.1/1.4 of the way down the 256-pixel picture, which is pixel row ≈ 201.
constexpr double kBox = 1.4, kLeft = 0.2, kAbove = 1.1;

// The path is drawn in black inside an SVG whose viewBox is measured in em units, with SVG's y
// axis pointing down. A pixel counts as ink when its alpha exceeds 0.5. If rendering fails, the
// result is all blank.
std::vector<bool> modelInk(std::string_view path, double em) {
    const std::string box = std::to_string(-kLeft * em) + " " + std::to_string(-kAbove * em) + " " +
                            std::to_string(kBox * em) + " " + std::to_string(kBox * em);
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kSide) +
                            "\" height=\"" + std::to_string(kSide) + "\" viewBox=\"" + box +
                            "\"><path fill=\"#000\" d=\"" + std::string(path) + "\"/></svg>";
    std::vector<bool> ink(kSide * kSide, false);
    if (const auto picture = renderSvg(svg, kSide, kSide))
        for (std::size_t i = 0; i < ink.size(); ++i) ink[i] = picture->alpha[i] > 0.5f;
    return ink;
}

// FT_LOAD_NO_SCALE keeps the outline in font units. scale turns units into 26.6 pixels: for a
// 2048-unit em, 256 / 2867.2 ≈ 0.0893 pixel per unit, times 64 ≈ 5.71. The matrix holds that
// factor in 16.16 fixed point.
std::vector<bool> freeTypeInk(FT_Library library, FT_Face face, char32_t character) {
    std::vector<bool> ink(kSide * kSide, false);
    if (FT_Load_Char(face, character, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) return ink;
    const double em = face->units_per_EM, scale = kSide / (kBox * em) * 64;  // to 26.6 pixels
    FT_Outline* outline = &face->glyph->outline;
    FT_Matrix matrix{FT_Fixed(scale * 65536), 0, 0, FT_Fixed(scale * 65536)};
    FT_Outline_Transform(outline, &matrix);
    // FreeType renders with the origin at the bitmap's bottom-left and y pointing up. Shifting up
    // by 0.3 em puts the baseline 1.1 em below the top, which is where modelInk puts it.
    FT_Outline_Translate(outline, FT_Pos(kLeft * em * scale), FT_Pos((kBox - kAbove) * em * scale));
    std::vector<unsigned char> gray(kSide * kSide, 0);
    FT_Bitmap bitmap{};
    bitmap.rows = bitmap.width = kSide;
    bitmap.pitch = kSide;
    bitmap.buffer = gray.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    // If loading or rendering fails, the result is all blank, and the comparison below then fails
    // for that glyph.
    if (FT_Outline_Get_Bitmap(library, outline, &bitmap) != 0) return ink;
    // A threshold of 127 of 255 is the same half coverage modelInk uses.
    for (std::size_t i = 0; i < ink.size(); ++i) ink[i] = gray[i] > 127;
    return ink;
}

TEST(FaceGlyphs, DrawAsTheFontFileDoes) {
    std::string error;
    const auto model = readModel(NANO_MODEL_FILE, error);
    ASSERT_TRUE(model) << error;
    const TypeFaces faces(*model);
    FT_Library rawLibrary = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&rawLibrary), 0);
    const std::unique_ptr<FT_LibraryRec_, LibraryRelease> library(rawLibrary);
    for (const TypeFace& face : faces.faces()) {
        const std::string name(model->source(face.source).name);
        const std::vector<FaceFile> files = faceFiles();
        const auto file = std::find_if(files.begin(), files.end(), [&](const FaceFile& candidate) {
            return name.starts_with(std::string(candidate.name) + " (");
        });
        ASSERT_NE(file, files.end()) << "no font file listed for " << name;
        FT_Face rawFace = nullptr;
        ASSERT_EQ(FT_New_Face(library.get(), file->file.c_str(), 0, &rawFace), 0) << file->file;
        const std::unique_ptr<FT_FaceRec_, FaceRelease> fontFace(rawFace);
        for (const auto& [character, index] : face.glyphs) {
            const auto path = glyphPath(model->drawnSymbol(index).drawing);
            ASSERT_TRUE(path) << name;
            const auto drawn = modelInk(*path, face.unitsPerEm);
            const auto expected = freeTypeInk(library.get(), fontFace.get(), character);
            // both is the intersection of the two ink masks and either is their union. Their ratio
            // is the overlap that must reach 0.93.
            int both = 0, either = 0;
            for (std::size_t i = 0; i < drawn.size(); ++i) {
                both += drawn[i] && expected[i];
                either += drawn[i] || expected[i];
            }
            // Every face glyph has ink. Edges fall on pixels a little differently: thin strokes overlap by 94% or more.
            ASSERT_GT(either, 0) << name << " U+" << std::hex << std::uint32_t(character);
            EXPECT_GE(double(both) / either, 0.93) << name << " U+" << std::hex << std::uint32_t(character);
        }
    }
}

}  // namespace
}  // namespace nano
