/*
 * Checks PosteriorDenoiser against a posterior mean summed directly over every exemplar. The data
 * are 600 random rows of 48 values, each with a random log prior weight. The points are noisy
 * copies of exemplars, and results must agree to 1e-9 at four noise levels with one or two worker
 * threads. A second test gives a prior that names only one exemplar and checks that the other gets
 * no weight, even when the point sits exactly on it.
 */
#include "diffusion/PosteriorDenoiser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>

namespace nano {
namespace {

constexpr std::size_t kDimension = 48;
constexpr std::size_t kExemplars = 600;

class DenoiserAgainstDirectSum : public ::testing::TestWithParam<std::tuple<double, int>> {
protected:
    // random_ is declared before latents_, so it is built first and randomRows can draw from it in
    // the initialiser list; seed 5 fixes every row, weight and noise value.
    DenoiserAgainstDirectSum() : random_(5), latents_(randomRows(), kDimension) {
        // Log weights in [-60, 0) spread the priors over about 26 orders of magnitude, since e^-60
        // is about 8.8e-27.
        std::uniform_real_distribution<double> logWeight(-60.0, 0.0);
        for (std::uint32_t i = 0; i < kExemplars; ++i) prior_.push_back({i, logWeight(random_)});
    }

    std::vector<float> randomRows() {
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::vector<float> rows(kExemplars * kDimension);
        for (float& v : rows) v = value(random_);
        return rows;
    }

    // The posterior mean summed over every exemplar in long double, without pruning.
    std::vector<long double> directMean(const Latent& x, double sigma) const {
        std::vector<long double> logits(kExemplars);
        long double best = -INFINITY;
        for (std::size_t i = 0; i < kExemplars; ++i) {
            long double distance = 0;
            for (std::size_t k = 0; k < kDimension; ++k) {
                const long double d = x[k] - latents_.row(i)[k];
                distance += d * d;
            }
            // At sigma 0.03, a squared distance of 1 adds -1 / 0.0018, about -555.6, to the logit,
            // so most exemplars there carry vanishing weight.
            logits[i] = prior_[i].logWeight - distance / (2.0L * sigma * sigma);
            best = std::max(best, logits[i]);
        }
        std::vector<long double> mean(kDimension, 0.0L);
        long double total = 0;
        for (std::size_t i = 0; i < kExemplars; ++i) {
            // Subtracting the largest logit before exp keeps the top weight at exactly 1, so the
            // sum cannot overflow or all underflow to zero.
            const long double w = std::exp(logits[i] - best);
            total += w;
            for (std::size_t k = 0; k < kDimension; ++k) mean[k] += w * latents_.row(i)[k];
        }
        for (auto& m : mean) m /= total;
        return mean;
    }

    std::mt19937 random_;
    ExemplarLatents latents_;
    std::vector<PriorEntry> prior_;
};

TEST_P(DenoiserAgainstDirectSum, PruningAndThreadsDoNotChangeTheMean) {
    const auto [sigma, threads] = GetParam();
    WorkerPool pool(threads);
    PosteriorDenoiser denoiser(latents_, pool);
    denoiser.setPrior(prior_);
    std::normal_distribution<double> noise(0.0, sigma);
    for (int trial = 0; trial < 3; ++trial) {
        // Noisy versions of an exemplar, as the sampler produces them.
        Latent x(kDimension);
        // trial * 7 makes the points noisy copies of exemplars 0, 7 and 14.
        for (std::size_t k = 0; k < kDimension; ++k) x[k] = latents_.row(trial * 7)[k] + noise(random_);
        Latent denoised;
        denoiser.denoise(x, sigma, denoised);
        const auto expected = directMean(x, sigma);
        for (std::size_t k = 0; k < kDimension; ++k)
            ASSERT_NEAR(denoised[k], static_cast<double>(expected[k]), 1e-9) << "trial " << trial;

        double weightSum = 0;
        // The reported weights must form a full distribution, and lastRowsRead may be below 600,
        // which leaves room to skip rows while the mean stays the same.
        for (const auto& entry : denoiser.lastWeights()) weightSum += entry.weight;
        EXPECT_NEAR(weightSum, 1.0, 1e-9);
        EXPECT_LE(denoiser.lastRowsRead(), kExemplars);
    }
}

// Combine gives 4 noise levels by 2 thread counts, 8 instances.
INSTANTIATE_TEST_SUITE_P(NoiseLevelsAndThreads, DenoiserAgainstDirectSum,
                         ::testing::Combine(::testing::Values(0.03, 0.3, 3.0, 14.6),
                                            ::testing::Values(1, 2)));

TEST(PosteriorDenoiser, ExemplarsOutsideThePriorNeverContribute) {
    std::vector<float> rows(2 * kDimension);
    std::fill(rows.begin(), rows.begin() + kDimension, 1.0f);
    std::fill(rows.begin() + kDimension, rows.end(), -1.0f);
    ExemplarLatents latents(rows, kDimension);
    WorkerPool pool(1);
    PosteriorDenoiser denoiser(latents, pool);
    // Only exemplar 1 is in the prior, with log weight 0; exemplar 0 has no entry.
    denoiser.setPrior({{1, 0.0}});
    Latent denoised;
    denoiser.denoise(Latent(kDimension, 1.0), 0.1, denoised);  // x sits on exemplar 0
    // Every value must be exactly -1, row 1, even though x equals row 0, so an exemplar left out
    // of the prior has no effect at all.
    for (double v : denoised) EXPECT_EQ(v, -1.0);
}

}  // namespace
}  // namespace nano
