/*
 * Evaluates the posterior-mean denoiser over a sorted prior, splitting the candidate list across
 * worker threads. setPrior must come first: it sorts the prior and seeds the row count that sizes
 * the first evaluation's thread use. Each denoise call computes one reference logit and lets every
 * part accumulate its own pruned log-sum-exp into a per-thread Partial. It then merges the
 * partials against the overall maximum and records the surviving weights.
 */
#include "diffusion/PosteriorDenoiser.h"

#include "diffusion/RowKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace nano {

namespace {

// Candidates are dealt in blocks of 32: with 3 parts, part 0 takes candidates 0-31, 96-127 and so
// on, so every thread gets some of the best-prior rows.
constexpr std::size_t kChunk = 32;
constexpr std::size_t kMinimumPerThread = 256;

}  // namespace

PosteriorDenoiser::PosteriorDenoiser(const ExemplarLatents& latents, WorkerPool& pool)
    : latents_(latents), pool_(pool), partials_(pool.size()) {}

void PosteriorDenoiser::setPrior(std::vector<PriorEntry> prior) {
    // Best prior first, so the running maximum is high early and prunes more.
    std::sort(prior.begin(), prior.end(), [](const PriorEntry& a, const PriorEntry& b) {
        return a.logWeight > b.logWeight || (a.logWeight == b.logWeight && a.exemplar < b.exemplar);
    });
    prior_ = std::move(prior);
    // Until the first denoise, the whole prior counts as the rows read, which sizes that first
    // evaluation's thread count.
    lastRowsRead_ = prior_.size();
}

double PosteriorDenoiser::logit(std::size_t candidate, const Latent& x, double xSquared,
                                double inverseTwoVariance) const {
    const std::uint32_t i = prior_[candidate].exemplar;
    // Expands |x - x_i|^2 as |x|^2 - 2<x, x_i> + |x_i|^2; rounding can push it slightly below zero
    // when x lies near x_i, hence the clamp.
    const double squaredDistance = std::max(
        0.0, xSquared - 2.0 * dotRow(x.data(), latents_.row(i), x.size()) + latents_.squaredNorm(i));
    return prior_[candidate].logWeight - squaredDistance * inverseTwoVariance;
}

void PosteriorDenoiser::evaluatePart(int part, int parts, const Latent& x, double xSquared,
                                     double inverseTwoVariance, double knownLogit,
                                     Partial& partial) const {
    const std::size_t dimension = latents_.dimension();
    const double xNorm = std::sqrt(xSquared);
    partial.maxLogit = knownLogit;
    partial.total = 0.0;
    partial.sum.assign(dimension, 0.0);
    partial.logits.clear();
    partial.rowsRead = 0;

    // Rows waiting to be added, several per pass over the sum.
    constexpr std::size_t kBatch = 8;
    std::array<const float*, kBatch> batchRows;
    std::array<double, kBatch> batchWeights;
    std::size_t batched = 0;
    const auto addBatch = [&] {
        addScaledRows(partial.sum.data(), batchWeights.data(), batchRows.data(), batched, dimension);
        batched = 0;
    };

    for (std::size_t chunk = part * kChunk; chunk < prior_.size(); chunk += parts * kChunk) {
        const std::size_t end = std::min(chunk + kChunk, prior_.size());
        for (std::size_t c = chunk; c < end; ++c) {
            const std::uint32_t i = prior_[c].exemplar;
            // |x - x_i| >= | |x| - |x_i| | bounds the logit from above.
            const double gap = xNorm - latents_.norm(i);
            const double bound = prior_[c].logWeight - gap * gap * inverseTwoVariance;
            // Rows whose bound is already negligible are skipped unread and not counted in
            // rowsRead.
            if (bound < partial.maxLogit - kNegligibleLogit) continue;
            ++partial.rowsRead;
            const double value = logit(c, x, xSquared, inverseTwoVariance);
            if (value < partial.maxLogit - kNegligibleLogit) continue;
            if (value > partial.maxLogit) {
                // Pending rows carry weights relative to the old maximum, so they are added before
                // the sum and total are rescaled to the new one.
                addBatch();
                const double rescale = std::exp(partial.maxLogit - value);
                partial.total *= rescale;
                for (double& s : partial.sum) s *= rescale;
                partial.maxLogit = value;
            }
            const double weight = std::exp(value - partial.maxLogit);
            partial.total += weight;
            batchRows[batched] = latents_.row(i);
            batchWeights[batched] = weight;
            if (++batched == kBatch) addBatch();
            partial.logits.emplace_back(i, value);
        }
    }
    addBatch();
}

void PosteriorDenoiser::denoise(const Latent& x, double sigma, Latent& denoised) {
    // Successive evaluations read similar numbers of rows; few rows are not worth a second thread.
    const int parts = static_cast<int>(std::clamp<std::size_t>(
        lastRowsRead_ / kMinimumPerThread, 1, static_cast<std::size_t>(pool_.size())));
    double xSquared = 0.0;
    for (double v : x) xSquared += v * v;
    const double inverseTwoVariance = 1.0 / (2.0 * sigma * sigma);
    // The best-prior exemplar's logit lets every thread prune from its first row on.
    const double knownLogit = prior_.empty() ? -std::numeric_limits<double>::infinity()
                                             : logit(0, x, xSquared, inverseTwoVariance);
    pool_.run(parts, [&](int part) {
        evaluatePart(part, parts, x, xSquared, inverseTwoVariance, knownLogit, partials_[part]);
    });

    double maxLogit = -std::numeric_limits<double>::infinity();
    for (int p = 0; p < parts; ++p) maxLogit = std::max(maxLogit, partials_[p].maxLogit);
    const std::size_t dimension = latents_.dimension();
    denoised.assign(dimension, 0.0);
    double total = 0.0;
    lastRowsRead_ = 0;
    for (int p = 0; p < parts; ++p) {
        const Partial& partial = partials_[p];
        lastRowsRead_ += partial.rowsRead;
        // Parts that kept no row are skipped; when the prior is empty, this keeps exp(-inf - -inf)
        // out of the sums, and denoised is left all zeros.
        if (partial.total == 0.0) continue;
        const double scale = std::exp(partial.maxLogit - maxLogit);
        total += partial.total * scale;
        for (std::size_t k = 0; k < dimension; ++k) denoised[k] += partial.sum[k] * scale;
    }
    if (total == 0.0) return;
    for (double& v : denoised) v /= total;

    lastWeights_.clear();
    // Logits were kept against each part's own maximum, so they are filtered again against the
    // overall one before being normalised into weights.
    for (int p = 0; p < parts; ++p)
        for (const auto& [exemplar, value] : partials_[p].logits)
            if (value >= maxLogit - kNegligibleLogit)
                lastWeights_.push_back({exemplar, std::exp(value - maxLogit) / total});
}

}  // namespace nano
