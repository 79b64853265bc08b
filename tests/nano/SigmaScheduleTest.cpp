/*
 * Checks the 1000-entry training sigma table and the sigmas that sigmaSchedule builds from it for
 * each schedule and step count.
 */
#include "diffusion/SigmaSchedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace nano {
namespace {

TEST(TrainingSigmas, EndPointsOfTheScaledLinearTable) {
    const auto& table = trainingSigmas();
    ASSERT_EQ(table.size(), 1000u);
    EXPECT_NEAR(table.front(), 0.0291675, 1e-6);
    EXPECT_NEAR(table.back(), 14.6146412, 1e-6);
}

class Schedules : public ::testing::TestWithParam<std::tuple<schedule_t, int>> {};

TEST_P(Schedules, RunFromTheLargestToTheSmallestSigmaThenZero) {
    const auto [schedule, steps] = GetParam();
    const auto sigmas = sigmaSchedule(schedule, steps);
    // Each schedule has steps + 1 values ending at exactly zero and strictly decreasing; with more
    // than one step, the last nonzero value is the table's smallest.
    ASSERT_EQ(sigmas.size(), static_cast<std::size_t>(steps) + 1);
    EXPECT_NEAR(sigmas.front(), trainingSigmas().back(), 1e-9);
    EXPECT_EQ(sigmas.back(), 0.0);
    if (steps > 1) {
        EXPECT_NEAR(sigmas[steps - 1], trainingSigmas().front(), 1e-9);
    }
    for (int i = 0; i < steps; ++i) EXPECT_GT(sigmas[i], sigmas[i + 1]) << i;
}

INSTANTIATE_TEST_SUITE_P(All, Schedules,
                         ::testing::Combine(::testing::Values(DEFAULT, DISCRETE, KARRAS),
                                            ::testing::Values(1, 2, 20, 50)));

TEST(Schedules, DiscreteInterpolatesLogSigmaBetweenTimesteps) {
    // Three steps sample timesteps 999, 499.5 and 0: the middle one lies halfway in log sigma.
    const auto sigmas = sigmaSchedule(DISCRETE, 3);
    const auto& table = trainingSigmas();
    EXPECT_NEAR(sigmas[1], std::sqrt(table[499] * table[500]), 1e-9);
}

TEST(Schedules, KarrasFollowsRhoSeven) {
    const auto sigmas = sigmaSchedule(KARRAS, 3);
    // With rho 7 the schedule is linear in sigma to the power 1/7. The middle of three steps is
    // therefore the mean of the endpoints' seventh roots, raised back to the seventh power.
    const double lo = std::pow(trainingSigmas().front(), 1.0 / 7.0);
    const double hi = std::pow(trainingSigmas().back(), 1.0 / 7.0);
    EXPECT_NEAR(sigmas[1], std::pow((lo + hi) / 2.0, 7.0), 1e-9);
}

}  // namespace
}  // namespace nano
