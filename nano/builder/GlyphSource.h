#pragma once

#include "SymbolSet.h"

#include <set>
#include <string>
#include <vector>

namespace nano::builder {

// A glyph set unpacked from its npm package, before drawing.
struct GlyphFile {
    std::string name;
    std::string path;  // SVG
    bool outline = false;
    std::vector<NamedPhrase> phrases;
};

// The outline and filled glyphs of the tabler package root, without its Brand
// category; its names at strength 1, its tags at 0.6.
std::vector<GlyphFile> listTablerGlyphs(const std::string& packageRoot, std::set<std::string>& brandWords);
// The glyphs of the Material Design package root, without deprecated ones and
// those tagged as brands or logos; names at 1, aliases at 0.9.
std::vector<GlyphFile> listMaterialGlyphs(const std::string& packageRoot, std::set<std::string>& brandWords);

// Leaves out glyphs whose name starts with a brand's name, and the phrases of
// the rest that name a brand.
void dropBrandNames(std::vector<GlyphFile>& glyphs, const std::set<std::string>& brandWords);

// Draws the glyphs at side x side as alpha masks, on threads threads; glyphs
// that do not draw are left out.
std::vector<SourceSymbol> drawGlyphs(const std::vector<GlyphFile>& glyphs, int side, int threads);

}  // namespace nano::builder
