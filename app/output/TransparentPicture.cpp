/*
 * Picks which engine job draws a transparent picture and turns its result into one: an icon layer
 * keeps its own alpha, a picture gets its background guessed.
 */
#include "TransparentPicture.h"

#include "BackgroundTransparency.h"

TIconDrawing TransparentDrawing(int size, bool engineDrawsLayers)
{
    return {engineDrawsLayers ? TIconLayer::Icon : TIconLayer::Picture, size};
}

QImage TransparentPicture(const TIconDrawing& drawing, const QImage& drawn)
{
    if (drawing.layer == TIconLayer::Icon)
        return drawn.convertToFormat(QImage::Format_ARGB32);
    return WithTransparentBackground(drawn);
}
