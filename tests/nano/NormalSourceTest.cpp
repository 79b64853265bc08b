/*
 * Checks the two normal-draw sources and the Philox4x32-10 block function behind one of them. The
 * block function is compared with fixed counter, key and result triples. The Mersenne source is
 * tied to the standard engine's stream and to a Box-Muller result worked out beforehand. The
 * Philox source is checked to depend on seed and index within a fill, yet move on between fills.
 * One shared test, built through makeNormalSource, checks that every generator kind yields roughly
 * standard normal values.
 */
#include "diffusion/MersenneNormalSource.h"
#include "diffusion/PhiloxNormalSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace nano {
namespace {

// One case: a counter block and key fed to philox4x32_10, and the block it must return.
struct PhiloxVector {
    PhiloxBlock counter;
    PhiloxKey key;
    PhiloxBlock expected;
};

class PhiloxKnownAnswer : public ::testing::TestWithParam<PhiloxVector> {};

// The published known-answer vectors of Philox4x32-10.
TEST_P(PhiloxKnownAnswer, MatchesPublishedBlock) {
    const PhiloxVector& v = GetParam();
    EXPECT_EQ(philox4x32_10(v.counter, v.key), v.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Published, PhiloxKnownAnswer,
    ::testing::Values(
        PhiloxVector{{0, 0, 0, 0}, {0, 0}, {0x6627e8d5, 0xe169c58d, 0xbc57ac4c, 0x9b00dbd8}},
        PhiloxVector{{0xffffffff, 0xffffffff, 0xffffffff, 0xffffffff},
                     {0xffffffff, 0xffffffff},
                     {0x408f276d, 0x41c83b0e, 0xa20bc7c6, 0x6d5451fd}},
        PhiloxVector{{0x243f6a88, 0x85a308d3, 0x13198a2e, 0x03707344},
                     {0xa4093822, 0x299f31d0},
                     {0xd16cfe09, 0x94fdcceb, 0x5001e420, 0x24126ea1}}));

TEST(MersenneNormalSource, UsesTheStandardEngineStream) {
    // mt19937's published check value: seeded with 5489, its 10000th output is
    // 4123659995. The source's draws 9999 and 10000 are one Box-Muller pair,
    // whose angle is 2 pi times that output (plus half a step) over 2^32.
    MersenneNormalSource source(5489);
    std::vector<float> draws(10000);
    source.fill(draws.data(), draws.size());
    // Both draws of a Box-Muller pair share one radius, so atan2 of the second over the first
    // gives back the angle whatever the radius; dividing by 2 pi turns it into a fraction of a
    // turn in (-0.5, 0.5].
    double turn = std::atan2(double{draws[9999]}, double{draws[9998]}) / (2.0 * std::acos(-1.0));
    // Shifts a negative fraction into [0, 1) so it lines up with an output over 2^32.
    if (turn < 0) turn += 1.0;
    // The 1e-6 turn allows for the draws being stored as float, which holds the angle far more
    // coarsely than 2^-32.
    EXPECT_NEAR(turn, (4123659995.0 + 0.5) / 4294967296.0, 1e-6);
}

TEST(MersenneNormalSource, BoxMullerKnownAnswer) {
    // Computed independently from the seed-42 stream's first four outputs.
    MersenneNormalSource source(42);
    std::vector<float> draws(4);
    source.fill(draws.data(), draws.size());
    const float expected[] = {0.4040261f, -1.3419671f, 0.1291311f, 0.2905314f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(draws[i], expected[i], 2e-6f) << i;
}

TEST(PhiloxNormalSource, DrawDependsOnlyOnItsIndexWithinAFill) {
    PhiloxNormalSource shortFill(7), longFill(7);
    std::vector<float> a(10), b(1000);
    shortFill.fill(a.data(), a.size());
    longFill.fill(b.data(), b.size());
    // With the same seed, the first ten draws of a 1000-draw fill must equal a 10-draw fill, so a
    // draw does not depend on the length of its fill.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a[i], b[i]) << i;
}

TEST(PhiloxNormalSource, EachFillAdvancesTheOffset) {
    PhiloxNormalSource source(7);
    std::vector<float> first(16), second(16);
    source.fill(first.data(), first.size());
    source.fill(second.data(), second.size());
    // The second fill must differ from the first, so a source keeps state from one fill to the
    // next.
    EXPECT_NE(first, second);
}

class StandardNormal : public ::testing::TestWithParam<rng_type_t> {};

TEST_P(StandardNormal, HasZeroMeanAndUnitVariance) {
    auto source = makeNormalSource(GetParam(), 1234);
    std::vector<float> draws(200001);  // odd: the last Box-Muller pair is cut
    source->fill(draws.data(), draws.size());
    double sum = 0, squares = 0;
    for (float d : draws) {
        // Stops at the first non-finite draw, which would otherwise leave the mean and variance
        // meaningless.
        ASSERT_TRUE(std::isfinite(d));
        sum += d;
        squares += double{d} * d;
    }
    const double mean = sum / draws.size();
    EXPECT_NEAR(mean, 0.0, 0.01);
    // The variance is taken as mean of squares minus squared mean, summed in double. With 200001
    // draws the standard error is about 0.0022 for the mean and 0.0032 for the variance, so 0.01
    // leaves a wide margin.
    EXPECT_NEAR(squares / draws.size() - mean * mean, 1.0, 0.01);
}

INSTANTIATE_TEST_SUITE_P(BothGenerators, StandardNormal, ::testing::Values(STD_DEFAULT_RNG, CUDA_RNG));

}  // namespace
}  // namespace nano
