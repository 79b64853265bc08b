#pragma once

#include <functional>
#include <thread>

namespace nano {

// Starts work on a thread of its own, to be joined when the returned thread is
// destroyed; runs it right here instead when the system refuses a thread.
std::jthread startAside(std::function<void()> work);

}  // namespace nano
