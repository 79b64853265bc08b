/*
 * Fits a picture into a fixed-size ARGB32 canvas by smooth uniform scaling, centres it over
 * transparent black, and replaces the caller's image with that canvas.
 */
#include "UniformResize.h"

#include "SDError.h"

#include <cstring>

void ResizeUniformly(QImage& bitmap, int width, int height)
{
    QImage resized(width, height, QImage::Format_ARGB32);
    if (width > 0 && height > 0 && resized.isNull())
        throw SDError(QStringLiteral("Out of memory for a %1 x %2 bitmap").arg(width).arg(height));
    resized.fill(0);
    if (!bitmap.isNull() && !resized.isNull()) {
        // Smooth scaling yields premultiplied pixels.
        const QImage picture = bitmap.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                   .convertToFormat(QImage::Format_ARGB32);
        // Centring example: scaling 100 x 50 into 64 x 64 gives 64 x 32, so left is 0 and top is
        // (64 - 32) / 2 = 16.
        const int left = (width - picture.width()) / 2;
        const int top = (height - picture.height()) / 2;
        const size_t rowBytes = size_t(picture.width()) * sizeof(QRgb);
        for (int y = 0; y < picture.height(); ++y)
            std::memcpy(resized.scanLine(top + y) + left * sizeof(QRgb), picture.constScanLine(y), rowBytes);
    }
    bitmap = resized;
}
