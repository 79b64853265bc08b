/*
 * Maps a bundle drawing onto one engine call. The drawing's size sets the component's width and
 * height. Its layer and svg flag choose between a whole-picture job and a per-layer job, each
 * either raster or SVG.
 */
#include "IconDrawingJob.h"

#include "SD.FMX.h"

namespace {

TSDLayer engineLayer(TIconLayer layer)
{
    switch (layer) {
    case TIconLayer::Background:
        return TSDLayer::Background;
    case TIconLayer::Foreground:
        return TSDLayer::Foreground;
    case TIconLayer::Monochrome:
        return TSDLayer::Monochrome;
    // Picture and Icon both fall through to the engine's Icon layer. StartIconDrawing sends
    // Picture to the whole-picture calls instead.
    case TIconLayer::Picture:
    case TIconLayer::Icon:
        break;
    }
    return TSDLayer::Icon;
}

} // namespace

void SetEngineAbilities(TIconBundle& bundle)
{
    bundle.engineDrawsSvg = TFMXStableDiffusion::CanDrawSvg();
    bundle.engineDrawsLayers = TFMXStableDiffusion::CanDrawLayers();
}

void StartIconDrawing(TFMXStableDiffusion& component, const QString& prompt, const QString& negative,
                      const TIconDrawing& drawing)
{
    // Width and height are set before the job starts so the job draws at the drawing's size.
    component.SetWidth(drawing.size);
    component.SetHeight(drawing.size);
    const bool picture = drawing.layer == TIconLayer::Picture;
    if (picture && drawing.svg)
        component.Text2Svg(prompt, negative);
    else if (picture)
        component.Text2Image(prompt, negative, nullptr);
    else if (drawing.svg)
        component.Text2SvgLayer(prompt, negative, engineLayer(drawing.layer));
    else
        component.Text2Layer(prompt, negative, engineLayer(drawing.layer));
}
