#pragma once

#include <functional>

namespace nano {

// Runs part(0) .. part(parts - 1), one after another.
void inTurn(int parts, const std::function<void(int)>& part);

// How a piece of work may be split: into at most `parts` parts, which run
// runs and returns when every part is done (at once across a pool's threads).
struct PartRunner {
    int parts = 1;
    std::function<void(int parts, const std::function<void(int)>& part)> run = inTurn;

    // Calls each(i) for every i in [begin, end), a run of them in each part.
    void forEach(int begin, int end, const std::function<void(int)>& each) const;
};

}  // namespace nano
