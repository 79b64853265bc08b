#pragma once

#include "model/ModelWriter.h"

#include <optional>
#include <string>
#include <vector>

namespace nano::builder {

// What a source contributes: symbols with the phrases that name them.
struct NamedPhrase {
    std::string text;  // as written; folded when indexed
    float strength;
};

struct SourceSymbol {
    std::string name;
    SymbolKind kind = SymbolKind::Mask;
    bool outline = false;
    bool onGrid = false;  // drawn on a 24-unit grid with strokes on whole units
    std::vector<NamedPhrase> phrases;
    std::string drawing;    // SVG content in the source's coordinates (see ModelFormat.h)
    SymbolFrame sourceBox;  // the square of those coordinates the source draws it in
};

// The share of a symbol's frame that its ink's larger side spans: every
// symbol's ink is fitted to this one keyline.
inline constexpr float kKeylineShare = 20.0f / 24.0f;

// How a symbol draws: the frame that fits its ink to the keyline, centred,
// and the mean luminance of its ink.
struct SymbolFit {
    SymbolFrame frame;
    float inkLuminance;
    double coverage;  // share of the source box that the ink covers
    std::optional<std::uint8_t> dominantPalette;  // see SymbolColours.h
};

// Draws the symbol in its source box and fits it; nothing when it does not
// draw or covers less than leastCoverage of its box.
std::optional<SymbolFit> fitSymbol(const SourceSymbol& symbol, double leastCoverage);

struct FittedSymbol {
    ModelSymbol symbol;
    std::vector<NamedPhrase> phrases;
};

// Fits every symbol on threads threads, leaving out those that do not draw,
// and turns them into model symbols of source. The result does not depend on
// the thread count.
std::vector<FittedSymbol> fittedSymbols(std::vector<SourceSymbol>& symbols, std::uint16_t source,
                                       double leastCoverage, int threads);

// Makes the element ids of an SVG fragment unique by putting prefix before
// each, in the ids and in the references to them.
std::string prefixIds(const std::string& fragment, const std::string& prefix);

}  // namespace nano::builder
