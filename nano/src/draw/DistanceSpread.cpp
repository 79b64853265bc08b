/*
 * Spreads the alpha by width pixels in time that grows with the inked area, not with width. It
 * finds the box of pixels covered at least half and widens it by the reach of the spread. It then
 * runs the one-line distance transform down each column of that box and along each row of the
 * result, giving exact squared Euclidean distances to the nearest such pixel. Each distance
 * becomes a coverage that is merged into a copy of the alpha.
 */
#include "draw/DistanceSpread.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nano {

namespace {

// Stands for an infinite squared distance but stays finite, so the differences in meet never
// become infinity minus infinity.
constexpr double kFar = 1e20;

// Squared distances along one line to the nearest seed (f: 0 at a seed, kFar
// elsewhere), by the lower envelope of parabolas (Felzenszwalb and Huttenlocher).
void distancesAlong(const std::vector<double>& f, std::vector<double>& d, std::vector<int>& v,
                    std::vector<double>& z) {
    const int n = static_cast<int>(f.size());
    int k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<double>::infinity();
    z[1] = std::numeric_limits<double>::infinity();
    const auto meet = [&](int q, int p) { return ((f[q] + double(q) * q) - (f[p] + double(p) * p)) / (2.0 * (q - p)); };
    // Each parabola q drops from the envelope those it undercuts before their interval starts.
    // This needs n of at least one, v of at least n entries and z of at least n + 1.
    for (int q = 1; q < n; ++q) {
        double s = meet(q, v[k]);
        while (s <= z[k]) s = meet(q, v[--k]);
        ++k;
        v[k] = q;
        z[k] = s;
        z[k + 1] = std::numeric_limits<double>::infinity();
    }
    k = 0;
    // Walks q and the envelope's intervals together, so each point takes the parabola whose
    // interval holds it.
    for (int q = 0; q < n; ++q) {
        while (z[k + 1] < q) ++k;
        d[q] = double(q - v[k]) * (q - v[k]) + f[v[k]];
    }
}

}  // namespace

std::vector<float> spreadByDistance(const std::vector<float>& alpha, int side, double width) {
    std::vector<float> spread(alpha);
    int left = side, top = side, right = 0, bottom = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (alpha[std::size_t(y) * side + x] >= 0.5f) {
                left = std::min(left, x), right = std::max(right, x + 1);
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
    // When no pixel is covered at least half, there is nothing to spread from and the alpha comes
    // back unchanged.
    if (left >= right) return spread;
    // Coverage is zero at distance width + 1 or more, so no pixel further out changes; width 2.5
    // gives a reach of 4.
    const int reach = static_cast<int>(std::ceil(width + 1.0));
    left = std::max(0, left - reach), top = std::max(0, top - reach);
    right = std::min(side, right + reach), bottom = std::min(side, bottom + reach);
    const int w = right - left, h = bottom - top;

    std::vector<double> squared(std::size_t(w) * h);
    const int longest = std::max(w, h);
    // Sized once for the longer side of the box, so the resizes below never need more room.
    std::vector<double> f(longest), d(longest), z(longest + 1);
    std::vector<int> v(longest);
    f.resize(h), d.resize(h);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) f[y] = alpha[std::size_t(top + y) * side + left + x] >= 0.5f ? 0.0 : kFar;
        distancesAlong(f, d, v, z);
        for (int y = 0; y < h; ++y) squared[std::size_t(y) * w + x] = d[y];
    }
    f.resize(w), d.resize(w);
    for (int y = 0; y < h; ++y) {
        std::copy_n(&squared[std::size_t(y) * w], w, f.begin());
        distancesAlong(f, d, v, z);
        for (int x = 0; x < w; ++x) {
            // With width 2, a distance of 2.5 gives coverage 0.5, and every distance up to 2 gives
            // 1.
            const double cover = std::clamp(width + 1.0 - std::sqrt(d[x]), 0.0, 1.0);
            float& here = spread[std::size_t(top + y) * side + left + x];
            here = std::max(here, static_cast<float>(cover));
        }
    }
    return spread;
}

}  // namespace nano
