#include "CandidateSet.h"
#include "PartsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace nano {
namespace {

class Candidates : public ::testing::Test {
protected:
    std::vector<Candidate> of(const char* prompt, const char* negative = "", double guidance = 7.0,
                              std::optional<std::uint32_t> monogram = std::nullopt) {
        return enumerateCandidates(readPrompt(prompt, fixture_.model), readPrompt(negative, fixture_.model, PromptRole::Negative), guidance,
                                   fixture_.model, monogram);
    }

    testing::PartsFixture fixture_;
};

TEST_F(Candidates, EverySymbolOfTheSubjectWithEveryOpenChoice) {
    const auto candidates = of("folder");
    ASSERT_FALSE(candidates.empty());
    for (std::uint32_t symbol : {testing::kSquare, testing::kOutlineSquare})
        EXPECT_TRUE(std::any_of(candidates.begin(), candidates.end(),
                                [&](const Candidate& c) { return c.composition.symbol == symbol; }));
    for (int shape = 0; shape < 4; ++shape)
        EXPECT_TRUE(std::any_of(candidates.begin(), candidates.end(),
                                [&](const Candidate& c) { return c.composition.shape == TileShape(shape); }));
    for (std::uint8_t palette = 0; palette < kOpenPalettes; ++palette)
        EXPECT_TRUE(std::any_of(candidates.begin(), candidates.end(),
                                [&](const Candidate& c) { return c.composition.palette == palette; }));
    EXPECT_TRUE(std::none_of(candidates.begin(), candidates.end(),
                             [](const Candidate& c) { return c.composition.hasBadge(); }));
}

TEST_F(Candidates, ColourAndStyleWordsKeepOnlyTheirChoices) {
    for (const auto& candidate : of("flat square red folder")) {
        EXPECT_EQ(kPalettes[candidate.composition.palette].name, "red");
        EXPECT_EQ(candidate.composition.fill, TileFill::Flat);
        EXPECT_EQ(candidate.composition.treatment, Treatment::Plain);
        EXPECT_EQ(candidate.composition.shape, TileShape::RoundedSquare);
    }
}

TEST_F(Candidates, OnlyAGlyphGoesWithoutATileAndThenWithALongShadowAndAColourOfItsOwn) {
    for (const char* prompt : {"light bulb", "folder", "black folder"})
        for (const auto& candidate : of(prompt))
            if (candidate.composition.shape == TileShape::None) {
                EXPECT_NE(candidate.composition.symbol, testing::kDisc) << prompt;
                EXPECT_EQ(candidate.composition.treatment, Treatment::LongShadow) << prompt;
                EXPECT_TRUE(kPalettes[candidate.composition.palette].bareGlyph) << prompt;
            }
}

TEST_F(Candidates, TwoSubjectsGiveBadgedCompositionsWeightedAsHighAsOneSymbol) {
    const auto candidates = of("folder with a lock");
    const auto badged = std::find_if(candidates.begin(), candidates.end(), [](const Candidate& c) {
        return c.composition.symbol == testing::kSquare && c.composition.badge == testing::kLock;
    });
    ASSERT_NE(badged, candidates.end());
    const double best = std::max_element(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
                            return a.logWeight < b.logWeight;
                        })->logWeight;
    EXPECT_DOUBLE_EQ(badged->logWeight, best);
}

TEST_F(Candidates, GuidanceSharpensThePriorAndNegativeWordsPushDown) {
    const auto weight = [](const std::vector<Candidate>& candidates, auto predicate) {
        return std::find_if(candidates.begin(), candidates.end(), predicate)->logWeight;
    };
    const auto isDisc = [](const Candidate& c) { return c.composition.symbol == testing::kDisc; };
    const auto isSquare = [](const Candidate& c) { return c.composition.symbol == testing::kSquare; };
    // "lock" names the disc at 1 and the square at 0.6.
    const double gap1 = weight(of("lock", "", 1.0), isDisc) - weight(of("lock", "", 1.0), isSquare);
    const double gap7 = weight(of("lock", "", 7.0), isDisc) - weight(of("lock", "", 7.0), isSquare);
    EXPECT_NEAR(gap1, 0.4 / kPromptTemperature, 1e-5);
    EXPECT_NEAR(gap7, 7 * 0.4 / kPromptTemperature, 1e-5);

    const auto withNegative = of("folder", "blue");
    const auto blue = [](const Candidate& c) { return kPalettes[c.composition.palette].name == "blue"; };
    const auto red = [](const Candidate& c) { return kPalettes[c.composition.palette].name == "red"; };
    EXPECT_NEAR(weight(withNegative, red) - weight(withNegative, blue), 6.0 / kPromptTemperature, 1e-9);
}

TEST_F(Candidates, MonogramComposesTheLettersOnTiles) {
    const auto candidates = of("zxqv", "", 7.0, testing::kLetterA);
    ASSERT_FALSE(candidates.empty());
    for (const auto& candidate : candidates) {
        EXPECT_EQ(candidate.composition.symbol, testing::kLetterA);
        EXPECT_NE(candidate.composition.shape, TileShape::None);
    }
}

}  // namespace
}  // namespace nano
