/*
 * Turns an engine layer of four bytes a pixel into a QImage, after the same kind of checks as the
 * image conversion. Each group of four bytes goes through qRgba.
 */
#include "SDLayerConversion.h"

#include "SDError.h"

QImage SDLayerToBitmap(const sd_image_t& image)
{
    if (image.channel != 4)
        throw SDError(QStringLiteral("Engine layer has %1 channels; 4 are needed").arg(image.channel));
    if (image.width == 0 || image.height == 0)
        return QImage(QSize(0, 0), QImage::Format_ARGB32);
    if (uint64_t(image.width) * image.height * 4 > uint64_t(INT32_MAX))
        throw SDError(QStringLiteral("Engine layer of %1 x %2 pixels is too large").arg(image.width).arg(image.height));
    if (!image.data)
        throw SDError(QStringLiteral("Engine layer of %1 x %2 pixels has no pixel data").arg(image.width).arg(image.height));

    const auto width = static_cast<int32_t>(image.width);
    const auto height = static_cast<int32_t>(image.height);
    QImage bitmap(width, height, QImage::Format_ARGB32);
    if (bitmap.isNull())
        throw SDError(QStringLiteral("Out of memory for a %1 x %2 bitmap").arg(width).arg(height));
    const uint8_t* source = image.data;
    for (int32_t y = 0; y < height; ++y) {
        auto* target = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        // Format_ARGB32 is not premultiplied, so the straight alpha is stored unchanged. The
        // source pointer runs on without per-row offsets because engine rows have no padding.
        for (int32_t x = 0; x < width; ++x, source += 4)
            target[x] = qRgba(source[0], source[1], source[2], source[3]);
    }
    return bitmap;
}
