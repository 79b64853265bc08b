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
// category (whose names go to brandNames) and crossed-out variants; its names
// at strength 1, its tags at 0.6.
std::vector<GlyphFile> listTablerGlyphs(const std::string& packageRoot, std::set<std::string>& brandNames);
// The glyphs of the Material Design package root, without deprecated ones,
// crossed-out variants and those tagged as brands or logos (whose names go to
// brandNames); names at 1, aliases at 0.9.
std::vector<GlyphFile> listMaterialGlyphs(const std::string& packageRoot, std::set<std::string>& brandNames);

// Brand names as the glyph sets spell them ("microsoft-xbox"), and everyday
// words that are also brand names ("apple", "yarn").
struct BrandNames {
    std::set<std::string> ownSet;    // of the glyphs' own set
    std::set<std::string> anySet;    // of every set
    std::set<std::string> everyday;  // folded words of the emoji names and keywords
};

// Leaves out the glyphs that show a product or a brand: named like a brand of
// their own set or named after one ("playstation-x", "apple-keyboard-command",
// "steam"), unless the name is an everyday word; and drops the phrases of the
// rest that name a brand.
void dropBrandNames(std::vector<GlyphFile>& glyphs, const BrandNames& brands);

// The glyphs' drawings: each SVG file's content in a group that carries the
// root's painting attributes, painted in currentColor, on its 24-unit grid.
// Files that cannot be read are left out; element ids are made unique with
// idPrefix and the glyph's number.
std::vector<SourceSymbol> readGlyphs(const std::vector<GlyphFile>& glyphs, const std::string& idPrefix);

}  // namespace nano::builder
