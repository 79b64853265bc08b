#ifndef VANTOREL_CALLBACK_ERROR_TRAP_H
#define VANTOREL_CALLBACK_ERROR_TRAP_H

#include <exception>

// An exception thrown by an event handler inside an engine callback must not
// travel into the engine. The callback adapters hand it to the trap set up on
// their thread, which keeps the first one until the engine call has returned.
// Without a trap on the thread the exception is dropped.
class CallbackErrorTrap {
public:
    CallbackErrorTrap();
    ~CallbackErrorTrap();
    CallbackErrorTrap(const CallbackErrorTrap&) = delete;
    CallbackErrorTrap& operator=(const CallbackErrorTrap&) = delete;

    // Throws the first exception trapped so far, if any.
    void RethrowFirst() const;

    // Keeps `error` in this thread's innermost trap unless it holds one already.
    static void Trap(std::exception_ptr error) noexcept;

private:
    std::exception_ptr first;
    CallbackErrorTrap* enclosing;
};

#endif
