#ifndef VANTOREL_BACKGROUND_TRANSPARENCY_H
#define VANTOREL_BACKGROUND_TRANSPARENCY_H

// Part of the vantorel_output library (no widgets), shared by the window
// program and the command line: link vantorel_output.

#include <QImage>

// A Format_ARGB32 copy of the bitmap whose flat background is transparent,
// and nothing inside the picture. The background colour is the per-channel
// median of the border pixels. Cleared is the region of that colour (within
// the border's noise) joined to the border, without bands where a gradient of
// the picture passes through the colour. A shadow is an even grey darkening of
// the background beside the picture that fades or stays away from its caster
// (it becomes black with the shadow's alpha); an even or shaded grey is the
// picture's. Rim pixels beside the outside are solved as blends of the outside
// (the background or a shadow on it), a shadow's black and the picture pixel
// inside them, so anti-aliased edges keep partial alpha. Background-coloured
// areas enclosed by the picture stay opaque. An existing alpha channel is kept
// and multiplied.
QImage WithTransparentBackground(const QImage& bitmap);

// The flat background colour WithTransparentBackground clears: the per-channel
// median of the border pixels.
QRgb BackgroundColourOf(const QImage& bitmap);

// An opaque (Format_RGB32) copy of the bitmap drawn over a flat colour.
QImage DrawnOver(const QImage& bitmap, QRgb colour);

#endif
