#include "compose/DesignRules.h"

#include "compose/CompositionColours.h"
#include "style/DesignColours.h"

#include <algorithm>
#include <string>
#include <vector>

namespace nano {

namespace {

// Below this mean luminance an emoji is dark; it needs this much contrast with its tile.
constexpr double kDarkInk = 0.12;
constexpr double kLeastDarkInkContrast = 2.0;

// The words of a symbol's name that say what it shows, not how it is drawn.
std::vector<std::string_view> nameWords(std::string_view name) {
    static constexpr std::string_view kStyleWords[] = {"outline", "filled", "variant", "alt"};
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find_first_of(" -_", start), name.size());
        const std::string_view word = name.substr(start, end - start);
        if (word.size() > 1 && std::find(std::begin(kStyleWords), std::end(kStyleWords), word) == std::end(kStyleWords))
            words.push_back(word);
        start = end + 1;
    }
    return words;
}

bool sharesAWord(std::string_view a, std::string_view b) {
    const auto wordsOfB = nameWords(b);
    for (const auto word : nameWords(a))
        if (std::find(wordsOfB.begin(), wordsOfB.end(), word) != wordsOfB.end()) return true;
    return false;
}

bool sameStyle(const SymbolView& main, const SymbolView& badge) {
    // Text stands beside any symbol, but text beside text is one text.
    if (main.kind == SymbolKind::Letters || badge.kind == SymbolKind::Letters)
        return main.kind != badge.kind;
    if (main.kind == SymbolKind::Colour || badge.kind == SymbolKind::Colour) return main.kind == badge.kind;
    return main.source == badge.source && main.outline == badge.outline;
}

// A designer style keeps a mask symbol's ink readable on what it lies on (an
// emoji is outlined where it is not); the second symbol is drawn in the main
// one's ink or in what it lies on.
bool followsDesignedRules(const Composition& composition, const SymbolView& main, const PartsModel& model) {
    const DesignColours colours = designColours(composition, model.background());
    if (main.kind != SymbolKind::Colour &&
        std::min(contrastRatio(colours.glyph, colours.under[0]), contrastRatio(colours.glyph, colours.under[1])) <
            kLeastGlyphContrast)
        return false;
    return !composition.hasBadge() || badgeSuits(main, model.symbol(composition.badge));
}

}  // namespace

bool badgeSuits(const SymbolView& main, const SymbolView& badge) {
    return sameStyle(main, badge) && !sharesAWord(main.name, badge.name);
}

bool followsDesignRules(const Composition& composition, const PartsModel& model) {
    const SymbolView main = model.symbol(composition.symbol);
    if (composition.design != DesignStyle::None) return followsDesignedRules(composition, main, model);
    const CompositionColours colours = coloursOf(composition, model.background());
    const auto leastContrast = [&](double luminance) {
        return std::min(contrastRatio(luminance, relativeLuminance(colours.tileTopLeft)),
                        contrastRatio(luminance, relativeLuminance(colours.tileBottomRight)));
    };
    if (main.kind == SymbolKind::Colour) {
        if (main.inkLuminance < kDarkInk && leastContrast(main.inkLuminance) < kLeastDarkInkContrast) return false;
    } else if (leastContrast(relativeLuminance(colours.glyph)) < kLeastGlyphContrast) {
        return false;
    }
    if (!composition.hasBadge()) return true;
    const SymbolView badge = model.symbol(composition.badge);
    if (!badgeSuits(main, badge)) return false;
    // Arranged otherwise, the second symbol is drawn in the main one's ink or knocked out of it.
    if (composition.arrangement != Arrangement::Badge) return true;
    return badge.kind == SymbolKind::Colour || contrastRatio(colours.badgeGlyph, colours.disc) >= kLeastGlyphContrast;
}

}  // namespace nano
