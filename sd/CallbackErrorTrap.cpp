/*
 * Traps nest per thread via `enclosing` and must end in reverse order; Trap fills only the
 * innermost.
 */
#include "CallbackErrorTrap.h"

namespace {
thread_local CallbackErrorTrap* innermostTrap = nullptr;
}

CallbackErrorTrap::CallbackErrorTrap() : enclosing(innermostTrap)
{
    innermostTrap = this;
}

CallbackErrorTrap::~CallbackErrorTrap()
{
    innermostTrap = enclosing;
}

void CallbackErrorTrap::RethrowFirst() const
{
    if (first)
        std::rethrow_exception(first);
}

void CallbackErrorTrap::Trap(std::exception_ptr error) noexcept
{
    // Later errors are dropped, so RethrowFirst reports the earliest.
    if (innermostTrap && !innermostTrap->first)
        innermostTrap->first = std::move(error);
}
