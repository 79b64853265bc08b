/*
 * Runs the diffusion samplers over a sigma schedule. runSampler walks consecutive sigma pairs,
 * dispatches each step to one SamplerRun method and reports progress after it. SamplerRun works in
 * place on the caller's latent, keeps scratch buffers sized once, and for DPM++ 2M carries the
 * previous step's denoised estimate between calls. Noise is drawn from the shared source only on
 * ancestral and LCM steps with a nonzero scale, so the method decides how much of the stream a run
 * consumes.
 */
#include "diffusion/Sampler.h"

#include <algorithm>
#include <cmath>

namespace nano {

namespace {

struct AncestralStep {
    double down;
    double up;
};

AncestralStep ancestralStep(double sigma, double next) {
    if (next == 0.0) return {0.0, 0.0};
    // Splits the step to next into a deterministic part, down, and a noise part, up, with down^2 +
    // up^2 = next^2; sigma 2 to 1 gives up = sqrt(0.75) ≈ 0.866 and down 0.5.
    const double up =
        std::min(next, std::sqrt(next * next * (sigma * sigma - next * next) / (sigma * sigma)));
    return {std::sqrt(next * next - up * up), up};
}

class SamplerRun {
public:
    SamplerRun(const DenoiseFn& denoise, Latent& x, NormalSource& noise)
        : denoise_(denoise), x_(x), noise_(noise), denoised_(x.size()), scratch_(x.size()),
          draws_(x.size()) {}

    void eulerAncestral(double sigma, double next) {
        denoise_(x_, sigma, denoised_);
        const AncestralStep step = ancestralStep(sigma, next);
        eulerTo(sigma, step.down, denoised_);
        addNoise(step.up);
    }

    void euler(double sigma, double next) {
        denoise_(x_, sigma, denoised_);
        eulerTo(sigma, next, denoised_);
    }

    void heun(double sigma, double next) {
        denoise_(x_, sigma, denoised_);
        // The last step has no slope at sigma 0, so it stays first-order.
        if (next == 0.0) return eulerTo(sigma, next, denoised_);
        // start and firstDenoised are copied because the Euler step and the second denoise
        // overwrite x_ and denoised_.
        const Latent start = x_;
        eulerTo(sigma, next, denoised_);
        const Latent firstDenoised = denoised_;
        denoise_(x_, next, denoised_);
        const double dt = next - sigma;
        for (std::size_t k = 0; k < x_.size(); ++k) {
            const double slope = (start[k] - firstDenoised[k]) / sigma;
            const double slopeNext = (x_[k] - denoised_[k]) / next;
            x_[k] = start[k] + 0.5 * (slope + slopeNext) * dt;
        }
    }

    void dpm2(double sigma, double next) {
        denoise_(x_, sigma, denoised_);
        if (next == 0.0) return eulerTo(sigma, next, denoised_);
        // mid is the geometric mean of the two sigmas: 4 and 1 give 2.
        const double mid = std::exp(0.5 * (std::log(sigma) + std::log(next)));
        const Latent start = x_;
        eulerTo(sigma, mid, denoised_);
        denoise_(x_, mid, denoised_);
        for (std::size_t k = 0; k < x_.size(); ++k)
            x_[k] = start[k] + (x_[k] - denoised_[k]) / mid * (next - sigma);
    }

    void dpmpp2sAncestral(double sigma, double next) {
        denoise_(x_, sigma, denoised_);
        const AncestralStep step = ancestralStep(sigma, next);
        // down is zero on the last step; stepping straight to it keeps log(0) out of the branch
        // below.
        if (step.down == 0.0) {
            eulerTo(sigma, step.down, denoised_);
        } else {
            const double t = -std::log(sigma);
            const double h = -std::log(step.down) - t;
            // mid sits halfway in log sigma: from sigma 2 to down 0.5, h = ln 4 and mid = 1.
            const double mid = std::exp(-(t + 0.5 * h));
            for (std::size_t k = 0; k < x_.size(); ++k)
                scratch_[k] = mid / sigma * x_[k] - std::expm1(-0.5 * h) * denoised_[k];
            denoise_(scratch_, mid, denoised_);
            for (std::size_t k = 0; k < x_.size(); ++k)
                x_[k] = step.down / sigma * x_[k] - std::expm1(-h) * denoised_[k];
        }
        addNoise(step.up);
    }

    // DPM++ 2M; the v2 variant takes the step size from the mean of the last two log-sigma steps.
    void dpmpp2m(double sigma, double next, double previous, bool v2) {
        denoise_(x_, sigma, denoised_);
        if (next == 0.0) {
            eulerTo(sigma, next, denoised_);
        } else {
            const double t = -std::log(sigma);
            const double h = -std::log(next) - t;
            double b = std::expm1(-h);
            // The first step has no earlier estimate and takes a first-order step.
            if (previous <= 0.0) {
                for (std::size_t k = 0; k < x_.size(); ++k)
                    x_[k] = next / sigma * x_[k] - b * denoised_[k];
            } else {
                const double hLast = t + std::log(previous);
                double ratio = hLast / h;
                if (v2) {
                    ratio = std::max(hLast, h) / std::min(hLast, h);
                    b = std::expm1(-0.5 * (hLast + h));
                }
                // With equal log steps the ratio is 1, giving 1.5 times the new estimate minus 0.5
                // times the old.
                const double current = 1.0 + 1.0 / (2.0 * ratio);
                const double past = 1.0 / (2.0 * ratio);
                for (std::size_t k = 0; k < x_.size(); ++k)
                    x_[k] = next / sigma * x_[k] - b * (current * denoised_[k] - past * old_[k]);
            }
        }
        // Stored after every step, so old_ is set before any call with a previous sigma reads it.
        old_ = denoised_;
    }

    void lcm(double sigma, double next) {
        denoise_(x_, sigma, denoised_);
        // LCM jumps to the estimate and re-noises to the next sigma, with no noise on the last
        // step.
        x_ = denoised_;
        addNoise(next);
    }

private:
    // An Euler step to target; reaching 0 yields the estimate itself, exactly.
    void eulerTo(double sigma, double target, const Latent& estimate) {
        if (target == 0.0) {
            // Assigning avoids the rounding of the general formula, which at target 0 would
            // compute x - (x - estimate).
            x_ = estimate;
            return;
        }
        for (std::size_t k = 0; k < x_.size(); ++k)
            x_[k] += (x_[k] - estimate[k]) / sigma * (target - sigma);
    }

    void addNoise(double scale) {
        if (scale == 0.0) return;
        // Draws exactly one value per latent element on each call, advancing the source.
        noise_.fill(draws_.data(), draws_.size());
        for (std::size_t k = 0; k < x_.size(); ++k) x_[k] += scale * draws_[k];
    }

    const DenoiseFn& denoise_;
    Latent& x_;
    NormalSource& noise_;
    Latent denoised_;
    Latent old_;
    Latent scratch_;
    std::vector<float> draws_;
};

}  // namespace

void runSampler(sample_method_t method, const DenoiseFn& denoise, Latent& x,
                const std::vector<double>& sigmas, NormalSource& noise,
                const StepDoneFn& stepDone) {
    SamplerRun run(denoise, x, noise);
    // A schedule of n sigmas gives n - 1 steps; stepDone receives the 1-based step count.
    const int steps = static_cast<int>(sigmas.size()) - 1;
    for (int i = 0; i < steps; ++i) {
        const double sigma = sigmas[i];
        const double next = sigmas[i + 1];
        switch (method) {
            case EULER: run.euler(sigma, next); break;
            case HEUN: run.heun(sigma, next); break;
            case DPM2: run.dpm2(sigma, next); break;
            case DPMPP2S_A: run.dpmpp2sAncestral(sigma, next); break;
            case DPMPP2M: run.dpmpp2m(sigma, next, i > 0 ? sigmas[i - 1] : 0.0, false); break;
            case DPMPP2Mv2: run.dpmpp2m(sigma, next, i > 0 ? sigmas[i - 1] : 0.0, true); break;
            case LCM: run.lcm(sigma, next); break;
            // EULER_A and every unlisted method use Euler ancestral, matching samplerName's
            // default.
            default: run.eulerAncestral(sigma, next); break;
        }
        stepDone(i + 1, steps);
    }
}

const char* samplerName(sample_method_t method) {
    switch (method) {
        case EULER_A: return "Euler ancestral";
        case EULER: return "Euler";
        case HEUN: return "Heun";
        case DPM2: return "DPM2";
        case DPMPP2S_A: return "DPM++ 2S ancestral";
        case DPMPP2M: return "DPM++ 2M";
        case DPMPP2Mv2: return "DPM++ 2M v2";
        case LCM: return "LCM";
        default: return "Euler ancestral";
    }
}

}  // namespace nano
