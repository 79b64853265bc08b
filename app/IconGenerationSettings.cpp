/*
 * Fixes the model and upscaler paths and sets the component's output to 128 by 128 pixels.
 */
#include "IconGenerationSettings.h"

#include "SD.FMX.h"

namespace {

constexpr int IconSize = 128;

} // namespace

QString IconModelPath()
{
    return QStringLiteral("../Models/nano.ckpt");
}

QString UpscalerModelPath()
{
    return QStringLiteral("../Models/lanczos3.upscaler");
}

void ApplyIconSize(TFMXStableDiffusion& component)
{
    component.SetWidth(IconSize);
    component.SetHeight(IconSize);
}
