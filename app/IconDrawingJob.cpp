#include "IconDrawingJob.h"
#include "SD.FMX.h"
void SetEngineAbilities(TIconBundle& bundle)
{
    bundle.engineDrawsSvg = TFMXStableDiffusion::CanDrawSvg();
}
void StartIconDrawing(TFMXStableDiffusion& component, const QString& prompt, const QString& negative,
                      const TIconDrawing& drawing)
{
    component.SetWidth(drawing.size);
    component.SetHeight(drawing.size);
    if (drawing.svg)
        component.Text2Svg(prompt, negative);
    else
        component.Text2Image(prompt, negative, nullptr);
}
