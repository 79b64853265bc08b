#pragma once

#include "nano_engine.h"

#include <vector>

namespace nano {

// Noise levels of the scaled-linear 1000-step training table: betas from
// 0.00085 to 0.012 (linear in their square roots), sigma = sqrt((1 - abar) / abar).
const std::vector<double>& trainingSigmas();

// steps + 1 noise levels, decreasing, the last one 0.
// DEFAULT and DISCRETE: timesteps evenly from 999 to 0, interpolated in log sigma.
// KARRAS: rho = 7 between the training table's smallest and largest sigma.
std::vector<double> sigmaSchedule(schedule_t schedule, int steps);

}  // namespace nano
