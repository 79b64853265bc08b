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

auto styleOf(const Composition& c) { return std::tuple{c.palette, c.shape, c.fill, c.tone, c.treatment}; }

class Candidates : public ::testing::Test {
protected:
    std::vector<Candidate> of(const char* prompt, std::int64_t seed = 1, const char* negative = "",
                              double guidance = 7.0) {
        return enumerateCandidates(readPrompt(prompt, fixture_.model),
                                   readPrompt(negative, fixture_.model, PromptRole::Negative), guidance,
                                   fixture_.model, seed);
    }

    testing::PartsFixture fixture_;
};

TEST_F(Candidates, OneSeedGivesOneStyleOverManyPrompts) {
    for (std::int64_t seed = 0; seed < 20; ++seed) {
        std::set<decltype(styleOf(Composition{}))> styles;
        for (const char* prompt : {"folder", "lock", "shopping cart", "mouse", "fox", "folder with a lock"})
            for (const auto& candidate : of(prompt, seed)) styles.insert(styleOf(candidate.composition));
        EXPECT_EQ(styles.size(), 1u) << "seed " << seed;
    }
}

TEST_F(Candidates, SeedsSpreadEveryStyleChoiceEvenlyAndVaryTheSymbol) {
    constexpr int kSeeds = 1200;
    std::map<int, int> palettes, shapes, fills, tones, treatments;
    std::set<std::uint32_t> folderSymbols;
    for (std::int64_t seed = 0; seed < kSeeds; ++seed) {
        const auto candidates = of("folder", seed);
        ASSERT_FALSE(candidates.empty());
        const Composition& c = candidates.front().composition;
        ++palettes[c.palette], ++shapes[int(c.shape)], ++fills[int(c.fill)], ++tones[int(c.tone)];
        ++treatments[int(c.treatment)];
        for (const auto& candidate : candidates) folderSymbols.insert(candidate.composition.symbol);
    }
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
    EXPECT_TRUE(even(treatments, 3));
    EXPECT_EQ(folderSymbols, (std::set<std::uint32_t>{testing::kSquare, testing::kOutlineSquare}));
}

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
    std::function<bool(const Composition&)> removed;
};

class NegativePrompt : public ::testing::TestWithParam<NegativeCase> {
protected:
    testing::PartsFixture fixture_;
};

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
                         return c.shape == TileShape::Circle || c.fill == TileFill::Gradient ||
                                c.treatment == Treatment::SoftShadow;
                     }}),
    [](const ::testing::TestParamInfo<NegativeCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(Candidates, TwoSubjectsGiveBadgedCompositionsWeightedByGuidance) {
    for (const double guidance : {1.0, 7.0}) {
        const auto candidates = of("folder with a lock", 3, "", guidance);
        // "folder" names both squares, "lock" the disc and both lock glyphs best; a glyph takes a glyph badge
        const auto badged = std::find_if(candidates.begin(), candidates.end(), [](const Candidate& c) {
            return c.composition.badge == testing::kLock || c.composition.badge == testing::kOutlineLock;
        });
        ASSERT_NE(badged, candidates.end());
        const auto best = std::max_element(candidates.begin(), candidates.end(),
                                           [](const auto& a, const auto& b) { return a.logWeight < b.logWeight; });
        EXPECT_DOUBLE_EQ(badged->logWeight, best->logWeight);
        EXPECT_DOUBLE_EQ(badged->logWeight, guidance / kPromptTemperature);
    }
}

TEST_F(Candidates, ALongPromptKeepsTheCandidatesFew) {
    std::string prompt;
    for (int i = 0; i < 100; ++i) prompt += "folder with a lock, shopping cart and fox near a mouse ";
    EXPECT_LE(of(prompt.c_str()).size(), kMostSubjects * kSymbolsPerSubject + kBadgedSymbols * kBadgedSymbols);
}

TEST_F(Candidates, TextComposesOnTilesAndBesideASymbol) {
    PromptReading text;
    text.subjects.push_back({"\"A\"", {{testing::kLetterA, 1.0f}}});
    const auto alone = enumerateCandidates(text, {}, 7.0, fixture_.model, 5);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone.front().composition.symbol, testing::kLetterA);
    EXPECT_NE(alone.front().composition.shape, TileShape::None);

    // "a lock with the letter A": the lock carries the text as its badge.
    PromptReading withLock = readPrompt("lock", fixture_.model);
    withLock.subjects.push_back(text.subjects.front());
    withLock.joined = true;
    for (std::int64_t seed = 0; seed < 8; ++seed) {
        const auto candidates = enumerateCandidates(withLock, {}, 7.0, fixture_.model, seed);
        EXPECT_TRUE(std::any_of(candidates.begin(), candidates.end(), [](const Candidate& c) {
            return c.composition.badge == testing::kLetterA;
        })) << "seed " << seed;
    }
}

}  // namespace
}  // namespace nano
