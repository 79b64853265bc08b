#ifndef VANTOREL_ENGINE_CALLBACKS_H
#define VANTOREL_ENGINE_CALLBACKS_H

class TFMXStableDiffusion;

// Registers SDLogCallback and SDProgressCallback with `component` as their
// data; the registration holds for the whole process until replaced.
void RegisterEngineCallbacks(TFMXStableDiffusion* component);

// When `component` is still the registered target, re-registers the adapters
// with null data, so the engine never calls into a destroyed component.
void WithdrawEngineCallbacks(TFMXStableDiffusion* component);

#endif
