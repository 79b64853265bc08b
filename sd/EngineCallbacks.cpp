#include "EngineCallbacks.h"

#include "CallbackErrorTrap.h"
#include "SD.FMX.h"
#include "StableDiffusion.h"

#include <QString>

#include <atomic>

namespace {
std::atomic<TFMXStableDiffusion*> registeredTarget{nullptr};
}

void RegisterEngineCallbacks(TFMXStableDiffusion* component)
{
    sd_set_log_callback(SDLogCallback, component);
    sd_set_progress_callback(SDProgressCallback, component);
    registeredTarget = component;
}

void WithdrawEngineCallbacks(TFMXStableDiffusion* component)
{
    TFMXStableDiffusion* expected = component;
    if (!registeredTarget.compare_exchange_strong(expected, nullptr) || !SDLibHandle)
        return;
    sd_set_log_callback(SDLogCallback, nullptr);
    sd_set_progress_callback(SDProgressCallback, nullptr);
}

extern "C" void SD_CALL SDLogCallback(int32_t, const char* text, void* data)
{
    auto* component = static_cast<TFMXStableDiffusion*>(data);
    if (!component)
        return;
    try {
        // Malformed sequences decode to U+FFFD.
        component->DoLog(text ? QString::fromUtf8(text) : QString());
    } catch (...) {
        CallbackErrorTrap::Trap(std::current_exception());
    }
}

extern "C" void SD_CALL SDProgressCallback(int32_t step, int32_t steps, float time, void* data)
{
    auto* component = static_cast<TFMXStableDiffusion*>(data);
    if (!component)
        return;
    try {
        component->DoProgress(step, steps, time);
    } catch (...) {
        CallbackErrorTrap::Trap(std::current_exception());
    }
}
