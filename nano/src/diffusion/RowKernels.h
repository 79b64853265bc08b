#pragma once

#include <cstddef>

namespace nano {

// The denoiser's inner loops over one exemplar row, in double precision.
// They use AVX2 with FMA where the processor has it, else the portable build.

// sum over k of x[k] * row[k]
double dotRow(const double* x, const float* row, std::size_t n);
// sum[k] += weights[r] * rows[r][k] for r < count: several rows per pass over sum.
void addScaledRows(double* sum, const double* weights, const float* const* rows, std::size_t count,
                   std::size_t n);

}  // namespace nano
