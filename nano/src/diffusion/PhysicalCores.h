#pragma once

namespace nano {

// Distinct (package, core) pairs of the processors the system lists, or the
// number of hardware threads when that list is unavailable.
int countPhysicalCores();

}  // namespace nano
