#ifndef VANTOREL_SD_LAYER_CONVERSION_H
#define VANTOREL_SD_LAYER_CONVERSION_H

#include "StableDiffusionTypes.h"

#include <QImage>

// A new Format_ARGB32 bitmap of an engine layer (txt2layer's result: RGBA,
// straight alpha), its fourth byte the alpha. Throws SDError unless the image
// has four channels, for an image of 2^31 bytes or more, and for a non-empty
// image without pixel data.
QImage SDLayerToBitmap(const sd_image_t& image);

#endif
