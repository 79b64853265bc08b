/*
 * Runs each sampling method with each of two schedules over a posterior denoiser of one or two
 * fixed latents. TinyModel declares the latents, a one-thread pool and the denoiser in that order,
 * which the constructor needs because the denoiser is built from the other two. With one exemplar
 * every method must end exactly on it. With two mirrored exemplars, each must be reached by enough
 * of 40 seeds.
 */
#include "diffusion/PosteriorDenoiser.h"
#include "diffusion/Sampler.h"
#include "diffusion/SigmaSchedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace nano {
namespace {

constexpr std::size_t kDimension = 12;

// A model of the given exemplars with a uniform prior, sampled on one thread.
class TinyModel {
public:
    explicit TinyModel(std::vector<float> rows)
        : latents_(std::move(rows), kDimension), pool_(1), denoiser_(latents_, pool_) {
        // Every exemplar gets the same prior value, 0.0, so none is favoured.
        std::vector<PriorEntry> prior;
        for (std::uint32_t i = 0; i < latents_.count(); ++i) prior.push_back({i, 0.0});
        denoiser_.setPrior(prior);
    }

    Latent sample(sample_method_t method, schedule_t schedule, int steps, std::uint64_t seed) {
        const auto sigmas = sigmaSchedule(schedule, steps);
        auto noise = makeNormalSource(STD_DEFAULT_RNG, seed);
        std::vector<float> draws(kDimension);
        noise->fill(draws.data(), draws.size());
        Latent x(kDimension);
        // Starts from noise scaled by the schedule's first and largest sigma.
        for (std::size_t k = 0; k < kDimension; ++k) x[k] = sigmas.front() * draws[k];
        stepsSeen_ = 0;
        // The progress callback keeps the last step number, so after a full run stepsSeen equals
        // the step count.
        runSampler(method, [this](const Latent& at, double s, Latent& out) { denoiser_.denoise(at, s, out); },
                   x, sigmas, *noise, [this](int step, int) { stepsSeen_ = step; });
        return x;
    }

    const float* row(std::size_t i) const { return latents_.row(i); }
    int stepsSeen() const { return stepsSeen_; }

private:
    ExemplarLatents latents_;
    WorkerPool pool_;
    PosteriorDenoiser denoiser_;
    int stepsSeen_ = 0;
};

std::vector<float> patterned(float sign) {
    std::vector<float> row(kDimension);
    // Values run from 0.5 to 0.83 and are never zero, so the sign of element 0 tells which
    // mirrored row a sample reached.
    for (std::size_t k = 0; k < kDimension; ++k) row[k] = sign * (0.5f + 0.03f * k);
    return row;
}

const auto kMethods = ::testing::Values(EULER_A, EULER, HEUN, DPM2, DPMPP2S_A, DPMPP2M, DPMPP2Mv2, LCM);

class EverySampler : public ::testing::TestWithParam<std::tuple<sample_method_t, schedule_t>> {};

TEST_P(EverySampler, LandsExactlyOnTheOnlyExemplarWhateverTheSeed) {
    const auto [method, schedule] = GetParam();
    TinyModel model(patterned(1.0f));
    for (std::uint64_t seed : {1u, 2u, 99u}) {
        const Latent x = model.sample(method, schedule, 10, seed);
        for (std::size_t k = 0; k < kDimension; ++k)
            ASSERT_EQ(x[k], double{model.row(0)[k]}) << "seed " << seed << ", element " << k;
        EXPECT_EQ(model.stepsSeen(), 10);
    }
}

TEST_P(EverySampler, ReachesEachOfTwoExemplarsForSomeSeeds) {
    const auto [method, schedule] = GetParam();
    std::vector<float> rows = patterned(1.0f);
    const auto negative = patterned(-1.0f);
    rows.insert(rows.end(), negative.begin(), negative.end());
    TinyModel model(rows);
    int positive = 0;
    constexpr int kSeeds = 40;
    for (int seed = 0; seed < kSeeds; ++seed) {
        const Latent x = model.sample(method, schedule, 20, seed);
        const bool isPositive = x[0] > 0;
        for (std::size_t k = 0; k < kDimension; ++k)
            ASSERT_NEAR(x[k], model.row(isPositive ? 0 : 1)[k], 1e-6) << "seed " << seed;
        positive += isPositive;
    }
    // At least 8 of the 40 seeds must land on each side, so neither exemplar is ignored.
    EXPECT_GE(positive, 8);
    EXPECT_LE(positive, kSeeds - 8);
}

INSTANTIATE_TEST_SUITE_P(All, EverySampler, ::testing::Combine(kMethods, ::testing::Values(DISCRETE, KARRAS)));

}  // namespace
}  // namespace nano
