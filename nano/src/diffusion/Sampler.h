#pragma once

#include "diffusion/NormalSource.h"
#include "nano_engine.h"

#include <functional>
#include <vector>

namespace nano {

using Latent = std::vector<double>;

// Writes the denoiser's estimate D(x, sigma) of the clean sample into denoised.
using DenoiseFn = std::function<void(const Latent& x, double sigma, Latent& denoised)>;
// Called after each finished step, step counting from 1.
using StepDoneFn = std::function<void(int step, int steps)>;

// Integrates x from sigmas.front() down to sigmas.back() (which is 0) with the
// sigma-parameterised update rule of method. Ancestral methods draw from noise.
void runSampler(sample_method_t method, const DenoiseFn& denoise, Latent& x,
                const std::vector<double>& sigmas, NormalSource& noise,
                const StepDoneFn& stepDone);

const char* samplerName(sample_method_t method);

}  // namespace nano
