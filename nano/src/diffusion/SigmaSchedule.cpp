/*
 * Builds noise-level schedules for sampling from one 1000-entry training table, which is computed
 * once on first use and then shared. sigmaSchedule picks the Karras or the discrete spacing. Each
 * spacing returns steps values from the largest sigma to the smallest, followed by a final 0.
 */
#include "diffusion/SigmaSchedule.h"

#include <cmath>

namespace nano {

namespace {

constexpr int kTrainingSteps = 1000;

std::vector<double> buildTrainingSigmas() {
    const double first = std::sqrt(0.00085);
    const double last = std::sqrt(0.012);
    std::vector<double> sigmas(kTrainingSteps);
    double alphaBar = 1.0;
    // alphaBar is the running product of 1 - beta, so sigmas rise with t: front() is the smallest
    // and back() the largest.
    for (int t = 0; t < kTrainingSteps; ++t) {
        const double root = first + (last - first) * t / (kTrainingSteps - 1);
        alphaBar *= 1.0 - root * root;
        sigmas[t] = std::sqrt((1.0 - alphaBar) / alphaBar);
    }
    return sigmas;
}

double sigmaAtTimestep(double t) {
    const auto& table = trainingSigmas();
    const int low = static_cast<int>(std::floor(t));
    // At t = 999, low and high are both 999 and fraction is 0, so the lookup stays inside the
    // table.
    const int high = std::min(low + 1, kTrainingSteps - 1);
    const double fraction = t - low;
    return std::exp((1.0 - fraction) * std::log(table[low]) + fraction * std::log(table[high]));
}

std::vector<double> discreteSigmas(int steps) {
    std::vector<double> sigmas;
    sigmas.reserve(steps + 1);
    for (int i = 0; i < steps; ++i) {
        // For steps = 3, t runs 999, 499.5, 0; the middle sigma lies halfway in log sigma between
        // entries 499 and 500.
        const double t = steps == 1 ? kTrainingSteps - 1.0
                                    : (kTrainingSteps - 1.0) * (steps - 1 - i) / (steps - 1);
        sigmas.push_back(sigmaAtTimestep(t));
    }
    sigmas.push_back(0.0);
    return sigmas;
}

std::vector<double> karrasSigmas(int steps) {
    constexpr double kRho = 7.0;
    const auto& table = trainingSigmas();
    const double minInvRho = std::pow(table.front(), 1.0 / kRho);
    const double maxInvRho = std::pow(table.back(), 1.0 / kRho);
    std::vector<double> sigmas;
    sigmas.reserve(steps + 1);
    for (int i = 0; i < steps; ++i) {
        // A ramp of 0 gives the largest sigma first; a single step takes only that one.
        const double ramp = steps == 1 ? 0.0 : static_cast<double>(i) / (steps - 1);
        sigmas.push_back(std::pow(maxInvRho + ramp * (minInvRho - maxInvRho), kRho));
    }
    sigmas.push_back(0.0);
    return sigmas;
}

}  // namespace

const std::vector<double>& trainingSigmas() {
    static const std::vector<double> sigmas = buildTrainingSigmas();
    return sigmas;
}

std::vector<double> sigmaSchedule(schedule_t schedule, int steps) {
    if (schedule == KARRAS) return karrasSigmas(steps);
    return discreteSigmas(steps);
}

}  // namespace nano
