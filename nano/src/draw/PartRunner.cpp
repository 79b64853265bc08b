/*
 * Runs a job's parts one after another, and splits an index range into one contiguous run per
 * part.
 */
#include "draw/PartRunner.h"

#include <algorithm>

namespace nano {

void inTurn(int parts, const std::function<void(int)>& part) {
    for (int i = 0; i < parts; ++i) part(i);
}

void PartRunner::forEach(int begin, int end, const std::function<void(int)>& each) const {
    const int count = std::max(0, end - begin);
    run(parts, [&](int part) {
        // The bounds of each run are count * part / parts, so 10 indices in 3 parts give [0, 3),
        // [3, 6) and [6, 10).
        for (int i = begin + count * part / parts; i < begin + count * (part + 1) / parts; ++i) each(i);
    });
}

}  // namespace nano
