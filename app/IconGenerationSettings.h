#ifndef VANTOREL_ICON_GENERATION_SETTINGS_H
#define VANTOREL_ICON_GENERATION_SETTINGS_H

#include <QString>

class TFMXStableDiffusion;

// The generation settings of the program's icons, shared by the progress dialog
// and the command line. Every setting not written here keeps the component's
// initial value.

// "../Models/nano.ckpt", relative to the working directory.
QString IconModelPath();

// "../Models/lanczos3.upscaler", relative to the working directory: the
// upscaler file that enlarges a picture.
QString UpscalerModelPath();

// 128 x 128 pictures.
void ApplyIconSize(TFMXStableDiffusion& component);

#endif
