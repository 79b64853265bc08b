#include "IconGenerationSettings.h"

#include "SD.FMX.h"

namespace {

constexpr int IconSize = 128;

} // namespace

QString IconModelPath()
{
    return QStringLiteral("../Models/nano.ckpt");
}

void ApplyIconSize(TFMXStableDiffusion& component)
{
    component.SetWidth(IconSize);
    component.SetHeight(IconSize);
}
