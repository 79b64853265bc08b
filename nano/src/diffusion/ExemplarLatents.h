#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nano {

// The exemplars in the sampling space: one row of dimension() floats each,
// with the norms the denoiser needs precomputed.
class ExemplarLatents {
public:
    ExemplarLatents(std::vector<float> rows, std::size_t dimension);

    std::size_t count() const { return norms_.size(); }
    std::size_t dimension() const { return dimension_; }
    const float* row(std::size_t i) const { return rows_.data() + i * dimension_; }
    double norm(std::size_t i) const { return norms_[i]; }
    double squaredNorm(std::size_t i) const { return norms_[i] * norms_[i]; }

private:
    std::vector<float> rows_;
    std::size_t dimension_;
    std::vector<double> norms_;
};

}  // namespace nano
