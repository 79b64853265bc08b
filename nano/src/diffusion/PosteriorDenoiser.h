#pragma once

#include "diffusion/ExemplarLatents.h"
#include "diffusion/Sampler.h"
#include "diffusion/WorkerPool.h"

#include <cstdint>
#include <vector>

namespace nano {

struct PriorEntry {
    std::uint32_t exemplar;
    double logWeight;
};

struct ExemplarWeight {
    std::uint32_t exemplar;
    double weight;
};

// The exact posterior mean of the exemplars under a Gaussian of width sigma
// around x and a prior over the exemplars:
//   D(x, sigma) = sum_i softmax_i(log w_i - |x - x_i|^2 / (2 sigma^2)) x_i.
// Logits come from <x, x_i> and precomputed norms in double. Each thread takes
// every parts-th chunk of the prior (best prior first) and sums the rows in one
// streaming log-sum-exp against its running maximum logit, seeded with the
// best-prior exemplar's logit: an exemplar whose logit provably lies more than
// kNegligibleLogit below it is skipped without reading its row. The threads'
// sums are merged by rescaling to the overall maximum.
class PosteriorDenoiser {
public:
    static constexpr double kNegligibleLogit = 40.0;

    PosteriorDenoiser(const ExemplarLatents& latents, WorkerPool& pool);

    // Exemplars not listed have prior weight 0. Log weights need no normalising.
    void setPrior(std::vector<PriorEntry> prior);
    void denoise(const Latent& x, double sigma, Latent& denoised);

    // The normalised posterior weights of the last evaluation, omitting negligible ones.
    const std::vector<ExemplarWeight>& lastWeights() const { return lastWeights_; }
    // How many exemplar rows the last evaluation read (after setPrior: the prior's size).
    std::size_t lastRowsRead() const { return lastRowsRead_; }
    std::size_t priorSize() const { return prior_.size(); }

private:
    struct Partial {
        double maxLogit;
        double total;
        std::vector<double> sum;
        std::vector<std::pair<std::uint32_t, double>> logits;
        std::size_t rowsRead;
    };

    double logit(std::size_t candidate, const Latent& x, double xSquared, double inverseTwoVariance) const;
    void evaluatePart(int part, int parts, const Latent& x, double xSquared, double inverseTwoVariance,
                      double knownLogit, Partial& partial) const;

    const ExemplarLatents& latents_;
    WorkerPool& pool_;
    std::vector<PriorEntry> prior_;
    std::vector<Partial> partials_;
    std::vector<ExemplarWeight> lastWeights_;
    std::size_t lastRowsRead_ = 0;
};

}  // namespace nano
