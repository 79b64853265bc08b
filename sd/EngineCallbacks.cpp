/*
 * Routes the engine's log and progress callbacks to the registered component and tracks which
 * components an adapter is inside, so WithdrawEngineCallbacks can wait for them. Each adapter
 * holds a TargetInUse for its call. It checks `data` against the target and records it in inUse
 * under one mutex. On exit it removes the entry and wakes the UI thread's wait. Handler exceptions
 * go to CallbackErrorTrap, never into the engine.
 */
#include "EngineCallbacks.h"

#include "CallbackErrorTrap.h"
#include "SD.FMX.h"
#include "StableDiffusion.h"
#include "SynchronousHandOff.h"

#include <QString>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// The registered target and the components that adapters are inside right now.
struct Registration {
    std::mutex mutex;
    TFMXStableDiffusion* target = nullptr;
    // One entry per adapter call in progress, so two concurrent calls push the component twice and
    // each destructor erases one.
    std::vector<TFMXStableDiffusion*> inUse;
} registration;

// Marks the registered target in use for the adapter's call, or holds nothing
// when `data` is not the registered target.
class TargetInUse {
public:
    explicit TargetInUse(void* data)
    {
        std::lock_guard lock(registration.mutex);
        // Test and record happen under one lock, so a withdrawal that clears the target cannot
        // miss a call that already passed.
        if (!data || data != registration.target)
            return;
        component = registration.target;
        registration.inUse.push_back(component);
    }
    ~TargetInUse()
    {
        if (!component)
            return;
        {
            std::lock_guard lock(registration.mutex);
            // The constructor pushed this entry, so find cannot return end here.
            registration.inUse.erase(std::find(registration.inUse.begin(), registration.inUse.end(), component));
        }
        WakeUIThreadCallServers();
    }
    TargetInUse(const TargetInUse&) = delete;
    TargetInUse& operator=(const TargetInUse&) = delete;

    TFMXStableDiffusion* component = nullptr;
};

} // namespace

void RegisterEngineCallbacks(TFMXStableDiffusion* component)
{
    sd_set_log_callback(SDLogCallback, component);
    sd_set_progress_callback(SDProgressCallback, component);
    std::lock_guard lock(registration.mutex);
    registration.target = component;
}

void WithdrawEngineCallbacks(TFMXStableDiffusion* component)
{
    bool wasTarget = false;
    {
        std::lock_guard lock(registration.mutex);
        if (registration.target == component) {
            registration.target = nullptr;
            wasTarget = true;
        }
    }
    // Only the current target re-registers with null data, so withdrawing an older component
    // leaves a newer one registered.
    if (wasTarget && SDLibHandle) {
        sd_set_log_callback(SDLogCallback, nullptr);
        sd_set_progress_callback(SDProgressCallback, nullptr);
    }
    // Waits even when this was not the target, as an adapter may have entered before the target
    // changed.
    ServeUIThreadCallsUntil([component] {
        std::lock_guard lock(registration.mutex);
        return std::find(registration.inUse.begin(), registration.inUse.end(), component) == registration.inUse.end();
    });
}

extern "C" void SD_CALL SDLogCallback(int32_t, const char* text, void* data)
{
    try {
        const TargetInUse target(data);
        if (target.component)
            // Malformed sequences decode to U+FFFD.
            target.component->DoLog(text ? QString::fromUtf8(text) : QString());
    } catch (...) {
        CallbackErrorTrap::Trap(std::current_exception());
    }
}

extern "C" void SD_CALL SDProgressCallback(int32_t step, int32_t steps, float time, void* data)
{
    try {
        const TargetInUse target(data);
        if (target.component)
            target.component->DoProgress(step, steps, time);
    } catch (...) {
        CallbackErrorTrap::Trap(std::current_exception());
    }
}
