#ifndef VANTOREL_PIXEL_ROWS_H
#define VANTOREL_PIXEL_ROWS_H

#include <QRgb>

#include <cstdint>

// A run of pixels between the engine's packed RGB bytes and 0xAARRGGBB colours.
void rgbRowToColours(const uint8_t* rgb, QRgb* colours, int32_t width);
void coloursRowToRgb(const QRgb* colours, uint8_t* rgb, int32_t width);

#endif
