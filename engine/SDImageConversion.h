#ifndef VANTOREL_SD_IMAGE_CONVERSION_H
#define VANTOREL_SD_IMAGE_CONVERSION_H

#include "StableDiffusionTypes.h"

#include <QImage>

#include <cstdint>
#include <memory>

// An engine image whose pixel buffer this program made: the buffer lives as
// long as this object, so it is released however the job that made it ends.
struct OwnedSDImage {
    sd_image_t image{};
    std::unique_ptr<uint8_t[]> pixels;
};

// A new opaque Format_ARGB32 bitmap of the engine image's size. Reads the first
// three bytes of every pixel. Throws SDError for fewer than three channels, for
// an image of 2^31 bytes or more, and for a non-empty image without pixel data.
QImage SDImageToBitmap(const sd_image_t& image);

// Fills `out` with the bitmap's pixels as 3-channel RGB at the bitmap's own
// size; alpha is dropped. An empty bitmap gives a null buffer.
void BitmapToSDImage(const QImage& bitmap, OwnedSDImage& out);

#endif
