/*
 * Provides the denoiser's dot product and weighted row accumulation, each with a portable version
 * and an AVX2/FMA version. The vector versions exist only for x86-64 under GCC-compatible
 * compilers and are chosen per call by a processor check made once. The two paths sum in different
 * orders, so results can differ in the last bits.
 */
#include "diffusion/RowKernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define NANO_HAS_AVX2_KERNELS 1
#endif

namespace nano {

namespace {

double dotPortable(const double* x, const float* row, std::size_t n) {
    // Four independent accumulators let the additions overlap; they are combined pairwise at the
    // end.
    double a0 = 0, a1 = 0, a2 = 0, a3 = 0;
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        a0 += x[k] * row[k];
        a1 += x[k + 1] * row[k + 1];
        a2 += x[k + 2] * row[k + 2];
        a3 += x[k + 3] * row[k + 3];
    }
    for (; k < n; ++k) a0 += x[k] * row[k];
    return (a0 + a1) + (a2 + a3);
}

void addScaledPortable(double* sum, const double* weights, const float* const* rows, std::size_t count,
                       std::size_t n) {
    // Each column is read once and gets every row's contribution before being stored back.
    for (std::size_t k = 0; k < n; ++k) {
        double total = sum[k];
        for (std::size_t r = 0; r < count; ++r) total += weights[r] * rows[r][k];
        sum[k] = total;
    }
}

#ifdef NANO_HAS_AVX2_KERNELS

// The target attribute lets this compile without global AVX2 flags; it runs only after hasAvx2
// confirms support.
__attribute__((target("avx2,fma"))) double dotAvx2(const double* x, const float* row, std::size_t n) {
    __m256d a0 = _mm256_setzero_pd(), a1 = _mm256_setzero_pd();
    __m256d a2 = _mm256_setzero_pd(), a3 = _mm256_setzero_pd();
    std::size_t k = 0;
    // Each pass takes 16 floats as two 8-wide loads, widens each half to four doubles and fuses
    // them into four accumulators; leftover columns go through the scalar loop.
    for (; k + 16 <= n; k += 16) {
        const __m256 r0 = _mm256_loadu_ps(row + k);
        const __m256 r1 = _mm256_loadu_ps(row + k + 8);
        a0 = _mm256_fmadd_pd(_mm256_loadu_pd(x + k), _mm256_cvtps_pd(_mm256_castps256_ps128(r0)), a0);
        a1 = _mm256_fmadd_pd(_mm256_loadu_pd(x + k + 4), _mm256_cvtps_pd(_mm256_extractf128_ps(r0, 1)), a1);
        a2 = _mm256_fmadd_pd(_mm256_loadu_pd(x + k + 8), _mm256_cvtps_pd(_mm256_castps256_ps128(r1)), a2);
        a3 = _mm256_fmadd_pd(_mm256_loadu_pd(x + k + 12), _mm256_cvtps_pd(_mm256_extractf128_ps(r1, 1)), a3);
    }
    const __m256d total = _mm256_add_pd(_mm256_add_pd(a0, a1), _mm256_add_pd(a2, a3));
    // Horizontal sum: the two 128-bit halves are added, then the two doubles of that pair.
    const __m128d pair = _mm_add_pd(_mm256_castpd256_pd128(total), _mm256_extractf128_pd(total, 1));
    double result = _mm_cvtsd_f64(_mm_add_sd(pair, _mm_unpackhi_pd(pair, pair)));
    for (; k < n; ++k) result += x[k] * row[k];
    return result;
}

__attribute__((target("avx2,fma"))) void addScaledAvx2(double* sum, const double* weights,
                                                        const float* const* rows, std::size_t count,
                                                        std::size_t n) {
    std::size_t k = 0;
    // Eight columns of sum stay in two registers while every batched row is folded in, so sum is
    // loaded and stored once per eight columns.
    for (; k + 8 <= n; k += 8) {
        __m256d low = _mm256_loadu_pd(sum + k);
        __m256d high = _mm256_loadu_pd(sum + k + 4);
        for (std::size_t r = 0; r < count; ++r) {
            const __m256d w = _mm256_set1_pd(weights[r]);
            const __m256 values = _mm256_loadu_ps(rows[r] + k);
            low = _mm256_fmadd_pd(w, _mm256_cvtps_pd(_mm256_castps256_ps128(values)), low);
            high = _mm256_fmadd_pd(w, _mm256_cvtps_pd(_mm256_extractf128_ps(values, 1)), high);
        }
        _mm256_storeu_pd(sum + k, low);
        _mm256_storeu_pd(sum + k + 4, high);
    }
    for (; k < n; ++k)
        for (std::size_t r = 0; r < count; ++r) sum[k] += weights[r] * rows[r][k];
}

bool hasAvx2() {
    // A function-local static, so the processor is queried only once per process.
    static const bool available = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return available;
}

#endif

}  // namespace

double dotRow(const double* x, const float* row, std::size_t n) {
#ifdef NANO_HAS_AVX2_KERNELS
    if (hasAvx2()) return dotAvx2(x, row, n);
#endif
    return dotPortable(x, row, n);
}

void addScaledRows(double* sum, const double* weights, const float* const* rows, std::size_t count,
                   std::size_t n) {
#ifdef NANO_HAS_AVX2_KERNELS
    if (hasAvx2()) return addScaledAvx2(sum, weights, rows, count, n);
#endif
    addScaledPortable(sum, weights, rows, count, n);
}

}  // namespace nano
