/*
 * Runs work on a new jthread, or inline when thread creation throws system_error.
 */
#include "model/WorkAside.h"

#include <system_error>

namespace nano {

std::jthread startAside(std::function<void()> work) {
    try {
        return std::jthread(work);
    } catch (const std::system_error&) {
        work();
        return {};
    }
}

}  // namespace nano
