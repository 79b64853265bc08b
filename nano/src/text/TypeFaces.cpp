/*
 * Gathers the model's face glyphs into typefaces and chooses among them for text. The constructor
 * groups glyphs by source and reads each face's traits from its source name. It also measures the
 * face's H to get a capital height and a stem gap. facesFor keeps the faces that hold the text,
 * then relaxes the trait match step by step until some face suits. codePoints decodes the UTF-8
 * used throughout, and traitsOfFaceName parses the parenthesised trait list.
 */
#include "text/TypeFaces.h"

#include "prompt/TextRequest.h"
#include "text/LatinCase.h"
#include "text/OpticalSpacing.h"
#include "text/TextSetter.h"

#include <algorithm>
#include <bit>

namespace nano {

namespace {

// Traits a face must not have unless the prompt asks for them.
constexpr std::uint16_t kMarkedTraits = kThinTrait | kItalicTrait | kCondensedTrait;

bool holds(const TypeFace& face, std::u32string_view text) {
    // A face of capitals alone is refused for any text with a small letter, whatever glyphs it
    // holds.
    const bool smallLetters = std::any_of(text.begin(), text.end(), isSmallLetter);
    if (smallLetters && (face.traits & kCapitalsTrait)) return false;
    return std::all_of(text.begin(), text.end(), [&](char32_t c) { return c == U' ' || face.glyphs.contains(c); });
}

}  // namespace

std::u32string codePoints(std::string_view text) {
    std::u32string points;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // The length comes from the lead byte; continuation bytes 0x80 to 0xBF give 0, marking a
        // stray byte.
        const std::size_t length = byte < 0x80 ? 1 : byte < 0xC0 ? 0 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        // A stray byte, or a sequence cut off by the end of the text, yields U+FFFD and moves on
        // by one byte, so decoding picks up again at the next byte.
        if (length == 0 || at + length > text.size()) {
            points += U'\uFFFD';
            ++at;
            continue;
        }
        // Bytes C3 A9 decode as 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
        char32_t c = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
        points += c;
        at += length;
    }
    return points;
}

std::uint16_t traitsOfFaceName(std::string_view name) {
    const std::size_t open = name.rfind('('), close = name.rfind(')');
    // Only the last pair of parentheses is read; a name without them, or with them reversed, has
    // no traits.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return 0;
    std::uint16_t traits = 0;
    std::string_view list = name.substr(open + 1, close - open - 1);
    while (!list.empty()) {
        // Each comma-separated word is trimmed of spaces, and words traitOfWord does not know add
        // nothing.
        const std::size_t comma = std::min(list.find(','), list.size());
        std::string_view word = list.substr(0, comma);
        while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
        while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
        if (const auto trait = traitOfWord(word)) traits |= *trait;
        list.remove_prefix(std::min(list.size(), comma + 1));
    }
    return traits;
}

TypeFaces::TypeFaces(const PartsModel& model) {
    std::map<std::uint16_t, TypeFace> bySource;
    for (const std::uint32_t index : model.faceGlyphs()) {
        const SymbolView glyph = model.symbol(index);
        const std::u32string character = codePoints(glyph.name);
        if (glyph.kind != SymbolKind::FaceGlyph || character.size() != 1) continue;
        TypeFace& face = bySource[glyph.source];
        face.source = glyph.source;
        // With y down, the frame's top is negative, and its size is taken as the face's em. Each
        // glyph of the source writes it again, so the last one read decides.
        face.unitsPerEm = -glyph.frame.top;
        face.glyphs.emplace(character.front(), index);
    }
    for (auto& [source, face] : bySource) {
        face.traits = traitsOfFaceName(model.source(source).name);
        if (const auto capital = face.glyphs.find(U'H'); capital != face.glyphs.end()) {
            InkBounds ink;
            const SymbolView glyph = model.drawnSymbol(capital->second);
            if (const auto path = glyphPath(glyph.drawing)) {
                // The capital height is the H's ink height, measured with no shift and no slant.
                if (movedPath(*path, 0, 0, ink) && !ink.empty) face.capitalHeight = static_cast<float>(ink.bottom - ink.top);
                // A monospaced face keeps its even advances.
                const InkProfile profile = inkProfile(*path, face.unitsPerEm);
                if (!(face.traits & kMonoTrait))
                    face.stemGap = static_cast<float>(std::max(0.0, narrowestGap(profile, glyph.frame.side, profile)));
            }
        }
        // Faces without a positive em are dropped.
        if (face.unitsPerEm > 0) faces_.push_back(std::move(face));
    }
}

FaceChoice TypeFaces::facesFor(std::u32string_view text, std::uint16_t asked) const {
    std::vector<const TypeFace*> holding;
    for (const auto& face : faces_)
        if (holds(face, text)) holding.push_back(&face);
    const auto having = [&](auto suits) {
        std::vector<const TypeFace*> chosen;
        std::copy_if(holding.begin(), holding.end(), std::back_inserter(chosen), suits);
        return chosen;
    };
    const auto suiting = [&](std::uint16_t traits) {
        // Unless thin is asked, a face must also be bold. It must also lack any thin, italic or
        // condensed trait that was not asked.
        const std::uint16_t weight = (traits & kThinTrait) ? 0 : kBoldTrait;
        return having([&](const TypeFace* face) {
            return (face->traits & (traits | weight)) == (traits | weight) &&
                   (face->traits & kMarkedTraits & ~traits) == 0;
        });
    };
    FaceChoice choice{suiting(asked)};
    // When no face holds the text at all, the empty choice is returned with unmet 0.
    if (!choice.faces.empty() || holding.empty()) return choice;
    if (asked & kItalicTrait) {
        choice.faces = suiting(asked & ~kItalicTrait);
        choice.slanted = !choice.faces.empty();
        if (choice.slanted) return choice;
    }
    // This step drops the bold requirement and the exclusion of unasked marked traits.
    choice.faces = having([&](const TypeFace* face) { return (face->traits & asked) == asked; });
    if (!choice.faces.empty()) return choice;
    int most = 0;
    for (const auto* face : holding) most = std::max(most, std::popcount(unsigned(face->traits & asked)));
    // Asked serif|mono|rounded, with face A serif|mono and face B serif: the most met is 2, so
    // only A is chosen, met is serif|mono and unmet is rounded.
    choice.faces = having([&](const TypeFace* face) { return std::popcount(unsigned(face->traits & asked)) == most; });
    std::uint16_t met = asked;
    for (const auto* face : choice.faces) met &= face->traits;
    choice.unmet = asked & ~met;
    return choice;
}

}  // namespace nano
