#ifndef VANTOREL_ICON_DRAWING_JOB_H
#define VANTOREL_ICON_DRAWING_JOB_H

#include "IconBundle.h"

#include <QString>

class TFMXStableDiffusion;

// Sets what the loaded engine can draw into the bundle's order, so that
// IconBundleDrawings names only jobs it can run.
void SetEngineAbilities(TIconBundle& bundle);

// Starts the component's job for one drawing of a bundle at the drawing's
// size, with the component's seed and settings: its picture comes through
// OnComplete, its SVG document through OnSvg. Throws SDError as the
// component's jobs do.
void StartIconDrawing(TFMXStableDiffusion& component, const QString& prompt, const QString& negative,
                      const TIconDrawing& drawing);

#endif
