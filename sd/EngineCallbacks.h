#ifndef VANTOREL_ENGINE_CALLBACKS_H
#define VANTOREL_ENGINE_CALLBACKS_H

class TFMXStableDiffusion;

// Registers SDLogCallback and SDProgressCallback with `component` as their
// data; the registration holds for the whole process until replaced.
void RegisterEngineCallbacks(TFMXStableDiffusion* component);

// Makes sure the engine never calls into `component` again: when it is still
// the registered target, re-registers the adapters with null data; then waits
// until no adapter is inside `component` any more (running, on the UI thread,
// the events those adapters hand off meanwhile). The adapters ignore calls
// whose data is not the registered target, so a copy of an old registration
// that the engine still holds reaches nobody.
void WithdrawEngineCallbacks(TFMXStableDiffusion* component);

#endif
