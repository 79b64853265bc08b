#ifndef VANTOREL_BACKGROUND_TRANSPARENCY_H
#define VANTOREL_BACKGROUND_TRANSPARENCY_H

// Part of the vantorel_output library (no widgets), shared by the window
// program and the command line: link vantorel_output.

#include <QImage>

// A Format_ARGB32 copy of the bitmap whose flat background is transparent.
// The background colour is the per-channel median of the border pixels. Only
// the region joined to the border is cleared: it grows from the border through
// pixels that are mostly background, and those pixels and the ring of pixels
// around the region are un-blended against the background colour with the
// smallest alpha that keeps their foreground colour in range, so anti-aliased
// edges and soft shadows keep partial alpha. Background-coloured areas enclosed
// by the picture stay opaque. An existing alpha channel is kept and multiplied.
QImage WithTransparentBackground(const QImage& bitmap);

// The flat background colour WithTransparentBackground clears: the per-channel
// median of the border pixels.
QRgb BackgroundColourOf(const QImage& bitmap);

// An opaque (Format_RGB32) copy of the bitmap drawn over a flat colour.
QImage DrawnOver(const QImage& bitmap, QRgb colour);

#endif
