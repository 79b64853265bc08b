/*
 * Tests candidate enumeration over the parts fixture's model. Prompt and negative text go through
 * readPrompt, and enumerateCandidates turns the two readings, a guidance and a seed into weighted
 * compositions; unobeyedNegatives reports the negative words that cannot be kept. The tests check
 * how the seed picks style fields and how prompt words override them. They also check that
 * negative words strip what they name, that relation words set the arrangement of two subjects,
 * and that long prompts keep the candidate list bounded.
 */
#include "compose/CandidateSet.h"
#include "PartsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace nano {
namespace {

// Packs the five style fields of a composition into one comparable tuple, so a std::set of them
// counts distinct styles.
auto styleOf(const Composition& c) { return std::tuple{c.palette, c.shape, c.fill, c.tone, c.treatment}; }

class Candidates : public ::testing::Test {
protected:
    // Reads the prompt and the negative against the fixture's model, then enumerates the
    // candidates for the seed. The negative defaults to an empty text read as a negative prompt,
    // and guidance defaults to 7.0.
    std::vector<Candidate> of(const char* prompt, std::int64_t seed = 1, const char* negative = "",
                              double guidance = 7.0) {
        return enumerateCandidates(readPrompt(prompt, fixture_.model),
                                   readPrompt(negative, fixture_.model, PromptRole::Negative), guidance,
                                   fixture_.model, seed);
    }

    testing::PartsFixture fixture_;
};

TEST_F(Candidates, OneSeedGivesOneStyleOverManyPrompts) {
    // For each of 20 seeds, every candidate of six different prompts, one of them with two
    // subjects, must share a single style. The style follows the seed and not the subject named.
    for (std::int64_t seed = 0; seed < 20; ++seed) {
        std::set<decltype(styleOf(Composition{}))> styles;
        for (const char* prompt : {"folder", "lock", "shopping cart", "mouse", "fox", "folder with a lock"})
            for (const auto& candidate : of(prompt, seed)) styles.insert(styleOf(candidate.composition));
        EXPECT_EQ(styles.size(), 1u) << "seed " << seed;
    }
}

TEST_F(Candidates, SeedsSpreadEveryStyleChoiceEvenlyAndVaryTheSymbol) {
    // With 1200 seeds, a choice of five values has an equal share of 240, so even() accepts counts
    // between 168 and 312. A choice of two values has a share of 600 and accepts 420 to 780.
    constexpr int kSeeds = 1200;
    std::map<int, int> palettes, shapes, fills, tones, treatments, designs;
    std::set<std::uint32_t> folderSymbols;
    for (std::int64_t seed = 0; seed < kSeeds; ++seed) {
        const auto candidates = of("folder", seed);
        ASSERT_FALSE(candidates.empty());
        // Only the first candidate's style is counted for each seed, while folderSymbols gathers
        // the symbol of every candidate of every seed.
        const Composition& c = candidates.front().composition;
        ++palettes[c.palette], ++shapes[int(c.shape)], ++fills[int(c.fill)], ++tones[int(c.tone)];
        ++designs[int(c.design)];
        // A designer style draws its own depth: the treatment is the seed's where there is none.
        if (c.design == DesignStyle::None) ++treatments[int(c.treatment)];
        for (const auto& candidate : candidates) folderSymbols.insert(candidate.composition.symbol);
    }
    // Returns true when exactly `values` distinct values occurred and each one occurred within 30%
    // of its equal share, kSeeds / values. A value that never occurred fails through the size
    // check.
    const auto even = [](const std::map<int, int>& counts, std::size_t values) {
        if (counts.size() != values) return false;
        const double share = double(kSeeds) / double(values);
        return std::all_of(counts.begin(), counts.end(),
                           [&](const auto& count) { return count.second > 0.7 * share && count.second < 1.3 * share; });
    };
    EXPECT_TRUE(even(palettes, kOpenPalettes));
    EXPECT_TRUE(even(shapes, 3));  // no bare glyphs unless asked for
    EXPECT_TRUE(even(fills, 2));
    EXPECT_TRUE(even(tones, 2));
    EXPECT_TRUE(even(designs, 5));  // plain, glossy, duotone, paper cut, sticker
    const int plain = designs[int(DesignStyle::None)];
    // Treatments are counted only over the plain seeds, about a fifth of all seeds. Each treatment
    // that occurred must have more than 70% of a third of those, so three treatments are expected
    // to share them.
    for (const auto& [treatment, count] : treatments) EXPECT_GT(count, 0.7 * plain / 3) << treatment;
    // Over 1200 seeds the folder prompt must reach both square symbols and no other.
    EXPECT_EQ(folderSymbols, (std::set<std::uint32_t>{testing::kSquare, testing::kOutlineSquare}));
}

// A style phrase, in English or another language, is a style and never a
// subject: every seed draws the folder in the style it names.
struct StylePhraseCase {
    const char* phrase;
    DesignStyle design;
};

// The suite takes both the Candidates fixture and a parameter, so a test can call of() and also
// reach fixture_ directly.
class StylePhrase : public Candidates, public ::testing::WithParamInterface<StylePhraseCase> {};

TEST_P(StylePhrase, IsDrawnAsTheDesignItNames) {
    // The phrase goes before "folder". The reading must keep "folder" as the only subject and
    // leave no phrase word among unknown or unsupported style words.
    const std::string prompt = std::string(GetParam().phrase) + " folder";
    const PromptReading reading = readPrompt(prompt, fixture_.model);
    ASSERT_EQ(reading.subjects.size(), 1u);
    EXPECT_EQ(reading.subjects.front().phrase, "folder");
    EXPECT_TRUE(reading.unknownWords.empty());
    EXPECT_TRUE(reading.unsupportedStyleWords.empty());
    // For every candidate of ten seeds, the design must be the one the phrase names, whatever the
    // seed would otherwise choose.
    for (std::int64_t seed = 0; seed < 10; ++seed) {
        const auto candidates = of(prompt.c_str(), seed);
        ASSERT_FALSE(candidates.empty()) << seed;
        for (const auto& candidate : candidates) EXPECT_EQ(candidate.composition.design, GetParam().design) << seed;
    }
}

// Tests are named Case plus their index, because the phrases hold spaces, hyphens and non-ASCII
// text that gtest parameter names cannot carry.
INSTANTIATE_TEST_SUITE_P(
    Phrases, StylePhrase,
    ::testing::Values(StylePhraseCase{"pixel art", DesignStyle::PixelArt}, StylePhraseCase{"8-bit", DesignStyle::PixelArt},
                      StylePhraseCase{"retro pixel art", DesignStyle::PixelArt},
                      StylePhraseCase{"neon", DesignStyle::Neon}, StylePhraseCase{"neon glow", DesignStyle::Neon},
                      StylePhraseCase{"glossy", DesignStyle::Glossy}, StylePhraseCase{"3D", DesignStyle::Glossy},
                      StylePhraseCase{"isometric", DesignStyle::Isometric},
                      StylePhraseCase{"hand-drawn", DesignStyle::HandDrawn},
                      StylePhraseCase{"sketch", DesignStyle::HandDrawn},
                      StylePhraseCase{"duotone", DesignStyle::Duotone},
                      StylePhraseCase{"glassmorphism", DesignStyle::Glass},
                      StylePhraseCase{"paper cut", DesignStyle::PaperCut},
                      StylePhraseCase{"sticker", DesignStyle::Sticker}, StylePhraseCase{"die cut", DesignStyle::Sticker},
                      StylePhraseCase{"dessiné à la main", DesignStyle::HandDrawn},
                      StylePhraseCase{"pegatina", DesignStyle::Sticker}, StylePhraseCase{"霓虹", DesignStyle::Neon},
                      // other style words ask for the plain icon in their style
                      StylePhraseCase{"line art", DesignStyle::None}, StylePhraseCase{"dark mode", DesignStyle::None},
                      StylePhraseCase{"long shadow", DesignStyle::None}, StylePhraseCase{"flat", DesignStyle::None}),
    [](const ::testing::TestParamInfo<StylePhraseCase>& info) { return "Case" + std::to_string(info.index); });

// Across 20 seeds, "red", "flat" and "square" fix the palette, the fill, the treatment and the
// tile shape. "bare" removes the tile, keeps the treatment plain and picks a palette marked for
// bare glyphs. A colour word still wins over that palette, and "minimal" drops the badge that
// "with a lock" would bring.
TEST_F(Candidates, ColourAndStyleWordsOverrideTheSeed) {
    for (std::int64_t seed = 0; seed < 20; ++seed) {
        for (const auto& candidate : of("flat square red folder", seed)) {
            EXPECT_EQ(kPalettes[candidate.composition.palette].name, "red");
            EXPECT_EQ(candidate.composition.fill, TileFill::Flat);
            EXPECT_EQ(candidate.composition.treatment, Treatment::Plain);
            EXPECT_EQ(candidate.composition.shape, TileShape::RoundedSquare);
        }
        for (const auto& candidate : of("bare folder", seed)) {
            EXPECT_EQ(candidate.composition.shape, TileShape::None);
            EXPECT_EQ(candidate.composition.treatment, Treatment::Plain);
            EXPECT_TRUE(kPalettes[candidate.composition.palette].bareGlyph);
        }
        for (const auto& candidate : of("bare black folder", seed))
            EXPECT_EQ(kPalettes[candidate.composition.palette].name, "black");
        for (const auto& candidate : of("minimal folder with a lock", seed))
            EXPECT_FALSE(candidate.composition.hasBadge());
    }
}

struct NegativeCase {
    const char* prompt;
    const char* negative;
    // This predicate is true for any composition the negative should have removed.
    std::function<bool(const Composition&)> removed;
};

class NegativePrompt : public ::testing::TestWithParam<NegativeCase> {
protected:
    testing::PartsFixture fixture_;
};

// For 30 seeds, the negative must still leave at least one candidate, and no candidate may match
// the predicate of what it names.
TEST_P(NegativePrompt, RemovesWhatItNames) {
    const NegativeCase& c = GetParam();
    for (std::int64_t seed = 0; seed < 30; ++seed) {
        const auto candidates = enumerateCandidates(readPrompt(c.prompt, fixture_.model),
                                                    readPrompt(c.negative, fixture_.model, PromptRole::Negative),
                                                    7.0, fixture_.model, seed);
        ASSERT_FALSE(candidates.empty()) << seed;
        for (const auto& candidate : candidates) EXPECT_FALSE(c.removed(candidate.composition)) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, NegativePrompt,
    ::testing::Values(
        // the disc is red: a red symbol goes with the red palette
        NegativeCase{"lock", "red",
                     [](const Composition& c) { return c.symbol == testing::kDisc || kPalettes[c.palette].name == "red"; }},
        NegativeCase{"folder with a lock", "emoji", [](const Composition& c) { return c.badge == testing::kDisc; }},
        NegativeCase{"folder", "outline", [](const Composition& c) { return c.symbol == testing::kOutlineSquare; }},
        NegativeCase{"folder", "shopping cart", [](const Composition& c) { return c.symbol == testing::kSquare; }},
        NegativeCase{"folder", "circle gradient shadow",
                     [](const Composition& c) {
                         // Any one of the three named traits fails the case, so the single
                         // negative "circle gradient shadow" must remove the circle tile, the
                         // gradient fill and the soft shadow together.
                         return c.shape == TileShape::Circle || c.fill == TileFill::Gradient ||
                                c.treatment == Treatment::SoftShadow;
                     }},
        // the tile or background goes, under a glyph and an emoji alike
        NegativeCase{"folder", "tile", [](const Composition& c) { return c.shape != TileShape::None; }},
        NegativeCase{"lock", "background", [](const Composition& c) { return c.shape != TileShape::None; }},
        NegativeCase{"folder", "sticker glossy",
                     [](const Composition& c) {
                         return c.design == DesignStyle::Sticker || c.design == DesignStyle::Glossy;
                     }},
        // in the second subject too
        NegativeCase{"lock over a folder", "outline",
                     [](const Composition& c) {
                         // In "lock over a folder" the folder is the main symbol and the lock is
                         // the badge, as the Arrangements cases below also expect. "outline" must
                         // therefore clear both positions.
                         return c.symbol == testing::kOutlineSquare || c.badge == testing::kOutlineLock;
                     }}),
    [](const ::testing::TestParamInfo<NegativeCase>& info) { return "Case" + std::to_string(info.index); });

// This negative reading is built by hand with only removedNameWords set, so it reaches
// enumerateCandidates without readPrompt. With "outline" removed, the folder keeps only its filled
// square.
TEST_F(Candidates, NegativeNameWordsRemoveTheSymbolsNamedSoAlone) {
    PromptReading negative;
    negative.removedNameWords = {"outline"};
    for (std::int64_t seed = 0; seed < 20; ++seed)
        for (const auto& candidate : enumerateCandidates(readPrompt("folder", fixture_.model), negative, 7.0,
                                                         fixture_.model, seed))
            EXPECT_EQ(candidate.composition.symbol, testing::kSquare);
}

TEST_F(Candidates, ANegativeThatWouldLeaveNoSymbolIsNamedAsNotObeyed) {
    // Returns the negative words that unobeyedNegatives reports, sorted so the comparisons do not
    // depend on the order it gives them in.
    const auto unobeyed = [&](const char* prompt, const char* negative) {
        auto words = unobeyedNegatives(readPrompt(prompt, fixture_.model),
                                       readPrompt(negative, fixture_.model, PromptRole::Negative), fixture_.model);
        std::sort(words.begin(), words.end());
        return words;
    };
    // The two negatives together are both reported, each in the words the negative used, while
    // "cart" alone is kept. "tile" removes no symbol and is never reported.
    EXPECT_EQ(unobeyed("folder", "cart and shopping cart"), (std::vector<std::string>{"cart", "shopping cart"}));
    EXPECT_TRUE(unobeyed("folder", "cart").empty());
    EXPECT_TRUE(unobeyed("folder", "tile").empty());
    // a part every car symbol draws
    PromptReading wheels;
    wheels.subjects = {Subject{"wheel", {}, "wheels"}};
    // The subject is built by hand with no symbols of its own. The report gives the text of its
    // third field, "wheels", not its first.
    EXPECT_EQ(unobeyedNegatives(readPrompt("car", fixture_.model), wheels, fixture_.model),
              (std::vector<std::string>{"wheels"}));
}

struct ArrangementCase {
    const char* prompt;
    Arrangement arrangement;
    // firstDrawn holds the symbols accepted as the composition's main symbol, and second holds
    // those accepted as its badge.
    std::set<std::uint32_t> firstDrawn, second;
};

class Arrangements : public ::testing::TestWithParam<ArrangementCase> {
protected:
    testing::PartsFixture fixture_;
};

// These are the fixture symbols for a folder and a lock, each in a filled and an outline form.
const std::set<std::uint32_t> kFolders{testing::kSquare, testing::kOutlineSquare};
const std::set<std::uint32_t> kLocks{testing::kLock, testing::kOutlineLock};

TEST_P(Arrangements, TheRelationPlacesBothSubjects) {
    const ArrangementCase& c = GetParam();
    // Candidates without a badge are skipped. The arranged flag makes sure that at least one
    // badged candidate appeared over the 20 seeds, so the test cannot pass on nothing.
    bool arranged = false;
    for (std::int64_t seed = 0; seed < 20; ++seed)
        for (const auto& candidate : enumerateCandidates(readPrompt(c.prompt, fixture_.model), {}, 7.0,
                                                         fixture_.model, seed)) {
            const Composition& composition = candidate.composition;
            if (!composition.hasBadge()) continue;
            arranged = true;
            EXPECT_EQ(composition.arrangement, c.arrangement) << seed;
            EXPECT_TRUE(c.firstDrawn.contains(composition.symbol)) << seed;
            EXPECT_TRUE(c.second.contains(composition.badge)) << seed;
        }
    EXPECT_TRUE(arranged);
}

INSTANTIATE_TEST_SUITE_P(
    Relations, Arrangements,
    ::testing::Values(ArrangementCase{"folder with a lock", Arrangement::Badge, kFolders, kLocks},
                      ArrangementCase{"lock in a folder", Arrangement::Inside, kFolders, kLocks},
                      ArrangementCase{"lock over a folder", Arrangement::Over, kFolders, kLocks},
                      ArrangementCase{"lock sitting on a folder", Arrangement::On, kFolders, kLocks},
                      ArrangementCase{"folder and a lock", Arrangement::Pair, kFolders, kLocks}),
    [](const ::testing::TestParamInfo<ArrangementCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(Candidates, OneSymbolNamingBothSubjectsIsPreferred) {
    // the square is "folder" and "key" (0.95), beside the pair of a square and the "key" lock
    int seedsWithBoth = 0;
    for (std::int64_t seed = 0; seed < 20; ++seed) {
        const auto candidates = of("folder and a key", seed);
        const bool paired = std::any_of(candidates.begin(), candidates.end(),
                                        [](const Candidate& c) { return c.composition.badge == testing::kLock; });
        const bool single = std::any_of(candidates.begin(), candidates.end(), [](const Candidate& c) {
            return c.composition.symbol == testing::kSquare && !c.composition.hasBadge();
        });
        // Only seeds that offer both the square-and-lock pair and the lone square can show which
        // one is preferred. Other seeds are skipped, and seedsWithBoth > 0 makes sure at least one
        // seed was tested.
        if (!paired || !single) continue;
        ++seedsWithBoth;
        // The heaviest candidate by logWeight must be the lone square with no badge.
        const auto best = std::max_element(candidates.begin(), candidates.end(),
                                           [](const auto& a, const auto& b) { return a.logWeight < b.logWeight; });
        EXPECT_EQ(best->composition.symbol, testing::kSquare) << seed;
        EXPECT_FALSE(best->composition.hasBadge()) << seed;
    }
    EXPECT_GT(seedsWithBoth, 0);
}

TEST_F(Candidates, ALongPromptKeepsTheCandidatesFew) {
    std::string prompt;
    // The phrase is repeated 100 times, so it names far more subjects than are kept.
    for (int i = 0; i < 100; ++i) prompt += "folder with a lock, shopping cart and fox near a mouse ";
    // The count is capped at kMostSubjects subjects of kSymbolsPerSubject symbols each, plus
    // kBadgedSymbols squared pairings of symbol and badge. Repeating the subjects must not grow
    // the list past that.
    EXPECT_LE(of(prompt.c_str()).size(), kMostSubjects * kSymbolsPerSubject + kBadgedSymbols * kBadgedSymbols);
}

TEST_F(Candidates, TextComposesOnTilesAndBesideASymbol) {
    PromptReading text;
    // A text subject built by hand: a quoted phrase whose only symbol is the letter A at weight
    // 1.0.
    text.subjects.push_back({"\"A\"", {{testing::kLetterA, 1.0f}}});
    // On its own the text yields a single candidate, and that candidate is still drawn on a tile.
    const auto alone = enumerateCandidates(text, {}, 7.0, fixture_.model, 5);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone.front().composition.symbol, testing::kLetterA);
    EXPECT_NE(alone.front().composition.shape, TileShape::None);

    // "a lock with the letter A": the lock carries the text as its badge.
    PromptReading withLock = readPrompt("lock", fixture_.model);
    withLock.subjects.push_back(text.subjects.front());
    // The relation is set by hand, so the lock read from the prompt and the text subject appended
    // after it are joined as "with".
    withLock.relation = Relation::With;
    for (std::int64_t seed = 0; seed < 8; ++seed) {
        const auto candidates = enumerateCandidates(withLock, {}, 7.0, fixture_.model, seed);
        EXPECT_TRUE(std::any_of(candidates.begin(), candidates.end(), [](const Candidate& c) {
            return c.composition.badge == testing::kLetterA;
        })) << "seed " << seed;
    }
}

}  // namespace
}  // namespace nano
