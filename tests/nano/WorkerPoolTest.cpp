#include "diffusion/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace nano {
namespace {

// Part 0 runs on the calling thread, the others on the pool's threads.
class ThrowingPart : public ::testing::TestWithParam<int> {};

TEST_P(ThrowingPart, FailsTheRunAndLeavesThePoolUsable) {
    WorkerPool pool(3);
    const int throwing = GetParam();
    std::atomic<int> finished{0};
    EXPECT_THROW(pool.run(3,
                          [&](int part) {
                              if (part == throwing) throw std::runtime_error("part failed");
                              ++finished;
                          }),
                 std::runtime_error);
    // run returned only after the other parts were done.
    EXPECT_EQ(finished, 2);

    std::atomic<int> parts{0};
    pool.run(3, [&](int) { ++parts; });
    EXPECT_EQ(parts, 3);
}

INSTANTIATE_TEST_SUITE_P(EachPart, ThrowingPart, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace nano
