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
};

}  // namespace nano
