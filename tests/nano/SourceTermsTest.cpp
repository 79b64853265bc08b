/*
 * Tests how SourceTerms scores a source's phrase against a symbol's name, and how adding symbols
 * fills a ModelContent term table. The parameterised table gives namedStrength a phrase, its
 * source strength and the name's words, and pins the adjusted strength. The second test adds two
 * symbols, then checks the per-symbol strengths stored for a shared phrase and the link ceiling
 * each term gets.
 */
#include "SourceTerms.h"

#include <gtest/gtest.h>

namespace nano::builder {
namespace {

struct Naming {
    const char* phrase;
    float strength;                   // as the source gives it
    std::vector<std::string> name;  // the symbol's name, as written
    float expected;
};

class PhraseStrength : public ::testing::TestWithParam<Naming> {};

TEST_P(PhraseStrength, NearNamesGiveWayToCloserOnes) {
    const Naming& naming = GetParam();
    EXPECT_FLOAT_EQ(SourceTerms::namedStrength({naming.phrase, naming.strength}, naming.name), naming.expected)
        << naming.phrase;
}

// Worked numbers: "cake" at 0.85 against "birthday cake" rises to 0.9, and "screen" at 0.6 rises
// to 0.65 as the last word of "device screen" but falls to 0.54 as the first word of "screen
// share". "magnifying glass" at 0.6 keeps its strength only against the one-word name "search".
INSTANTIATE_TEST_SUITE_P(
    Sources, PhraseStrength,
    ::testing::Values(Naming{"house", 1.0f, {"house"}, 1.0f},
                      Naming{"houses", 1.0f, {"houses"}, 0.94f},             // a plural folded to "house"
                      Naming{"ON! arrow", 1.0f, {"on", "arrow"}, 0.8f},      // "on" left out at the edge
                      Naming{"face with tears of joy", 1.0f, {"face", "with", "tears", "of", "joy"}, 1.0f},
                      Naming{"cake", 0.85f, {"birthday", "cake"}, 0.9f},     // a keyword the name ends in
                      Naming{"computer", 0.85f, {"computer", "mouse"}, 0.85f},
                      Naming{"print", 0.85f, {"paw", "prints"}, 0.85f},
                      Naming{"screen", 0.6f, {"device", "screen"}, 0.65f},
                      Naming{"screen", 0.6f, {"screen", "share"}, 0.54f},    // a tag of a compound
                      Naming{"magnifying glass", 0.6f, {"bell", "search"}, 0.54f},
                      Naming{"magnifying glass", 0.6f, {"search"}, 0.6f}),
    [](const ::testing::TestParamInfo<Naming>& info) { return "Case" + std::to_string(info.index); });

TEST(SourceTerms, LongNamesAlsoNameTheirFirstTwoWords) {
    ModelContent content;
    SourceTerms sources;
    std::vector<FittedSymbol> symbols;
    symbols.push_back({ModelSymbol{}, {{"magnifying glass tilted left", 1.0f}}});
    symbols.push_back({ModelSymbol{}, {{"search", 1.0f}, {"magnifying glass", 0.6f}}});
    sources.add(content, std::move(symbols));
    // The first symbol's four-word name gives its first two words the kLeadingWords strength,
    // stored at index 0 beside the second symbol's direct 0.6.
    EXPECT_FLOAT_EQ(content.terms["magnifying glass"][0], kLeadingWords);
    EXPECT_FLOAT_EQ(content.terms["magnifying glass"][1], 0.6f);
    // A term some symbol names gets a ceiling kLinkMargin under its named strength, kLeadingWords
    // here and 1 for "search"; "lens", named by neither symbol, keeps a ceiling of 1.
    EXPECT_FLOAT_EQ(sources.linkCeiling("magnifying glass"), kLeadingWords - kLinkMargin);
    EXPECT_FLOAT_EQ(sources.linkCeiling("search"), 1.0f - kLinkMargin);
    EXPECT_FLOAT_EQ(sources.linkCeiling("lens"), 1.0f);
}

}  // namespace
}  // namespace nano::builder
