#ifndef VANTOREL_TRANSPARENT_PICTURE_H
#define VANTOREL_TRANSPARENT_PICTURE_H

// Part of the vantorel_output library (no widgets): how the window, the
// command line and the bundles make a picture with a transparent background.

#include "IconBundle.h"

#include <QImage>

// The engine job a transparent picture at `size` is drawn by: the icon layer,
// which carries the engine's own alpha, where the engine draws layers;
// otherwise the picture, whose background is then guessed.
TIconDrawing TransparentDrawing(int size, bool engineDrawsLayers);

// The transparent picture made of `drawn`, the result of `drawing`: an icon
// layer as drawn, a picture with its background guessed
// (WithTransparentBackground).
QImage TransparentPicture(const TIconDrawing& drawing, const QImage& drawn);

#endif
