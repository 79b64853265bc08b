#pragma once

// A tiny parts model for unit tests: 64 x 64 pictures sampled at 8 x 8: a
// square glyph, a red disc emoji, set letters and a typeface's glyph, drawn
// on a 24-unit grid, with a handful of index terms.

#include "model/ModelWriter.h"
#include "model/PartsModel.h"

#include <stdexcept>

namespace nano::testing {

inline constexpr std::uint32_t kSquare = 0;  // a mask filling its frame's centre
inline constexpr std::uint32_t kDisc = 1;    // a red colour disc
inline constexpr std::uint32_t kOutlineSquare = 2;
inline constexpr std::uint32_t kLetterA = 3;
inline constexpr std::uint32_t kQuestionMark = 4;
inline constexpr std::uint32_t kLock = 5;  // a filled glyph of the square's set
inline constexpr std::uint32_t kOutlineLock = 6;
inline constexpr std::uint32_t kFaceGlyphB = 7;  // "B" of the face "Test Face (sans, bold)", 1000 units per em
inline constexpr std::uint32_t kFixtureBackground = 0xF0F0F0;

inline ModelContent partsFixtureContent() {
    ModelContent content;
    content.pictureSide = 64;
    content.latentSide = 8;
    content.background = kFixtureBackground;
    content.sources = {{"Test glyphs", "MIT"}, {"Test emoji", "Apache-2.0"}, {"Test Face (sans, bold)", "MIT"}};
    const std::string square = "<path d=\"M4 4h16v16H4z\" fill=\"currentColor\"/>";
    const std::string outline = "<path d=\"M5 5h14v14H5z\" fill=\"none\" stroke=\"currentColor\" stroke-width=\"2\"/>";
    const SymbolFrame grid{0.0f, 0.0f, 24.0f};
    content.symbols = {
        {"square", SymbolKind::Mask, false, true, 0, square, grid, 0.0f},
        {"red disc", SymbolKind::Colour, false, false, 1, "<circle cx=\"12\" cy=\"12\" r=\"10\" fill=\"#dc0000\"/>",
         grid, 0.16f, 0},
        {"square-outline", SymbolKind::Mask, true, true, 0, outline, grid, 0.0f},
        {"A", SymbolKind::Letters, false, false, 0, square, grid, 0.0f},
        {"?", SymbolKind::Letters, false, false, 0, outline, grid, 0.0f},
        {"lock", SymbolKind::Mask, false, true, 0, "<path d=\"M6 10h12v10H6z\" fill=\"currentColor\"/>", grid, 0.0f},
        {"lock-outline", SymbolKind::Mask, true, true, 0,
         "<path d=\"M7 11h10v8H7z\" fill=\"none\" stroke=\"currentColor\" stroke-width=\"2\"/>", grid, 0.0f},
        {"B", SymbolKind::FaceGlyph, false, false, 2,
         "<path fill=\"currentColor\" d=\"M100 0L100 -700L400 -700Q550 -700 550 -525L550 -175Q550 0 400 0Z\"/>",
         {0.0f, -1000.0f, 600.0f}, 0.0f},
    };
    content.terms = {
        {"folder", {{kSquare, 1.0f}, {kOutlineSquare, 1.0f}}},
        {"lock", {{kDisc, 1.0f}, {kLock, 1.0f}, {kOutlineLock, 1.0f}, {kSquare, 0.6f}}},
        {"shopping cart", {{kSquare, 1.0f}}},
        {"cart", {{kOutlineSquare, 1.0f}}},
        {"light bulb", {{kDisc, 1.0f}}},
        {"piggy bank", {{kDisc, 1.0f}}},
        {"mouse", {{kSquare, 1.0f}}},
        {"glasses", {{kDisc, 1.0f}}},
        {"glass", {{kSquare, 1.0f}}},
        {"orange", {{kDisc, 1.0f}}},
        {"music", {{kSquare, 1.0f}}},
        {"player", {{kDisc, 1.0f}}},
        {"car", {{kSquare, 0.9f}}},
        {"face tear joy", {{kDisc, 1.0f}}},
        {"folder lock", {{kOutlineSquare, 1.0f}}},
        {"fox", {{kSquare, 1.0f}}},
        {"orange square", {{kDisc, 1.0f}}},
        {"houseplant", {{kSquare, 1.0f}}},
        {"bus", {{kSquare, 1.0f}}},
        {"lens", {{kOutlineSquare, 1.0f}}},
        {"app", {{kSquare, 0.8f}}},
        {"key", {{kLock, 1.0f}, {kSquare, 0.95f}}},
    };
    return content;
}

// Keeps the fixture's bytes alive with the model read from them.
struct PartsFixture {
    explicit PartsFixture(const ModelContent& content = partsFixtureContent()) : bytes(serializeModel(content)) {
        std::string reason;
        auto parsed = PartsModel::parse(bytes, reason);
        if (!parsed) throw std::runtime_error(reason);
        model = std::move(*parsed);
    }

    std::vector<std::uint8_t> bytes;
    PartsModel model;
};

}  // namespace nano::testing
