#pragma once

// A tiny parts model for unit tests: 32 x 32 pictures sampled at 4 x 4, parts
// of 24 x 24: a square glyph, a red disc emoji and monogram letters, with a
// handful of index terms.

#include "ModelWriter.h"
#include "PartsModel.h"

#include <stdexcept>

namespace nano::testing {

inline constexpr std::uint32_t kSquare = 0;  // a mask filling its part's centre
inline constexpr std::uint32_t kDisc = 1;    // a red colour disc
inline constexpr std::uint32_t kOutlineSquare = 2;
inline constexpr std::uint32_t kLetterA = 3;
inline constexpr std::uint32_t kQuestionMark = 4;
inline constexpr std::uint32_t kFixtureBackground = 0xF0F0F0;

inline ModelContent partsFixtureContent() {
    ModelContent content;
    content.pictureSide = 32;
    content.latentSide = 4;
    content.partSide = 24;
    content.background = kFixtureBackground;
    content.sources = {{"Test glyphs", "MIT"}, {"Test emoji", "OFL-1.1"}};
    const std::size_t pixels = 24 * 24;
    ModelSymbol square{"square", SymbolKind::Mask, false, 0, std::vector<std::uint8_t>(pixels, 0)};
    ModelSymbol outline{"square-outline", SymbolKind::Mask, true, 0, std::vector<std::uint8_t>(pixels, 0)};
    for (int y = 4; y < 20; ++y)
        for (int x = 4; x < 20; ++x) {
            square.pixels[y * 24 + x] = 255;
            outline.pixels[y * 24 + x] = (y < 6 || y >= 18 || x < 6 || x >= 18) ? 255 : 0;
        }
    ModelSymbol disc{"red disc", SymbolKind::Colour, false, 1, std::vector<std::uint8_t>(pixels * 4, 0)};
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if ((x - 11.5) * (x - 11.5) + (y - 11.5) * (y - 11.5) <= 100) {
                disc.pixels[(y * 24 + x) * 4 + 0] = 220;
                disc.pixels[(y * 24 + x) * 4 + 3] = 255;
            }
    ModelSymbol letterA{"A", SymbolKind::Letters, false, 0, square.pixels};
    ModelSymbol question{"?", SymbolKind::Letters, false, 0, outline.pixels};
    content.symbols = {square, disc, outline, letterA, question};
    content.terms = {
        {"folder", {{kSquare, 1.0f}, {kOutlineSquare, 1.0f}}},
        {"lock", {{kDisc, 1.0f}, {kSquare, 0.6f}}},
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
    };
    return content;
}

// Keeps the fixture's bytes alive with the model read from them.
struct PartsFixture {
    PartsFixture() : bytes(serializeModel(partsFixtureContent())) {
        std::string reason;
        auto parsed = PartsModel::parse(bytes, reason);
        if (!parsed) throw std::runtime_error(reason);
        model = std::move(*parsed);
    }

    std::vector<std::uint8_t> bytes;
    PartsModel model;
};

}  // namespace nano::testing
