#include "draw/PartRunner.h"

namespace nano {

void inTurn(int parts, const std::function<void(int)>& part) {
    for (int i = 0; i < parts; ++i) part(i);
}

}  // namespace nano
