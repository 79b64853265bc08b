#ifndef VANTOREL_BACKGROUND_TRANSPARENCY_H
#define VANTOREL_BACKGROUND_TRANSPARENCY_H

// Part of the vantorel_output library (no widgets), shared by the window
// program and the command line: link vantorel_output.

#include <QImage>

// A Format_ARGB32 copy of the bitmap with its background guessed and made
// transparent, for pictures whose true alpha is unknown: the background colour
// is the per-channel median of the border pixels; the pixels within 12 levels
// of it that are joined to the border are cleared; each pixel beside them is
// taken as a blend of the background and its neighbour furthest from it, and
// gets the alpha and colour of that blend. Enclosed areas stay, as do shadows
// (opaque grey) and parts of the picture of the background's colour that touch
// the border (cleared). An existing alpha channel is kept and multiplied.
QImage WithTransparentBackground(const QImage& bitmap);

// The background colour WithTransparentBackground clears: the per-channel
// median of the border pixels.
QRgb BackgroundColourOf(const QImage& bitmap);

// An opaque (Format_RGB32) copy of the bitmap drawn over a flat colour.
QImage DrawnOver(const QImage& bitmap, QRgb colour);

#endif
