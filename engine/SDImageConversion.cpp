/*
 * Converts between the engine's packed images and QImage bitmaps. Going to a bitmap, the code
 * checks channels, size and data before it allocates. Three channels then convert as one run, and
 * more channels go through a per-pixel loop that skips the extra bytes. Going to the engine, the
 * bitmap is converted to ARGB32 if needed and copied into a buffer that OwnedSDImage owns, as one
 * run when its rows have no padding.
 */
#include "SDImageConversion.h"

#include "PixelRows.h"
#include "SDError.h"

QImage SDImageToBitmap(const sd_image_t& image)
{
    const auto channel = static_cast<int32_t>(image.channel);
    // The channel check comes first, so even an empty image with fewer than three channels throws.
    if (channel < 3)
        throw SDError(QStringLiteral("Engine image has %1 channels; at least 3 are needed").arg(channel));
    if (image.width == 0 || image.height == 0)
        return QImage(QSize(0, 0), QImage::Format_ARGB32);
    // Passing this check also keeps width * height and every row offset below under INT32_MAX, so
    // the int32 products that follow cannot overflow.
    const uint64_t bytes = uint64_t(image.width) * image.height * image.channel;
    if (bytes > uint64_t(INT32_MAX))
        throw SDError(QStringLiteral("Engine image of %1 x %2 pixels with %3 channels is too large")
                          .arg(image.width)
                          .arg(image.height)
                          .arg(image.channel));
    if (!image.data)
        throw SDError(QStringLiteral("Engine image of %1 x %2 pixels has no pixel data").arg(image.width).arg(image.height));

    const auto width = static_cast<int32_t>(image.width);
    const auto height = static_cast<int32_t>(image.height);
    QImage bitmap(width, height, QImage::Format_ARGB32);
    if (bitmap.isNull())
        throw SDError(QStringLiteral("Out of memory for a %1 x %2 bitmap").arg(width).arg(height));
    // A new 32-bit bitmap has no row padding, so three channels convert as one run.
    if (channel == 3) {
        rgbRowToColours(image.data, reinterpret_cast<QRgb*>(bitmap.bits()), width * height);
        return bitmap;
    }
    const int32_t rowBytes = width * channel;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* source = image.data + y * rowBytes;
        auto* target = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        // For four channels and width 2 a row is 8 bytes. The source steps by 4 and ignores the
        // fourth byte of each pixel.
        for (int32_t x = 0; x < width; ++x, source += channel)
            target[x] = 0xFF000000u | uint32_t(source[0]) << 16 | uint32_t(source[1]) << 8 | source[2];
    }
    return bitmap;
}

void BitmapToSDImage(const QImage& bitmap, OwnedSDImage& out)
{
    const int32_t width = bitmap.width();
    const int32_t height = bitmap.height();
    out.image.width = static_cast<uint32_t>(width);
    out.image.height = static_cast<uint32_t>(height);
    out.image.channel = 3;
    // The old buffer and its pointer are dropped before the empty case returns, so out never
    // points at freed memory.
    out.pixels.reset();
    out.image.data = nullptr;
    if (width == 0 || height == 0)
        return;

    const QImage colours = bitmap.format() == QImage::Format_ARGB32
                               ? bitmap
                               : bitmap.convertToFormat(QImage::Format_ARGB32);
    // The buffer is left uninitialised, and both paths below write every one of its width * height
    // * 3 bytes.
    out.pixels = std::make_unique_for_overwrite<uint8_t[]>(size_t(width) * height * 3);
    out.image.data = out.pixels.get();
    if (colours.bytesPerLine() == qsizetype(width) * 4 && qsizetype(width) * height <= INT32_MAX) {
        coloursRowToRgb(reinterpret_cast<const QRgb*>(colours.constBits()), out.image.data, width * height);
        return;
    }
    // A caller's bitmap may pad its rows, so then every scan line is read on its own.
    for (int32_t y = 0; y < height; ++y)
        coloursRowToRgb(reinterpret_cast<const QRgb*>(colours.constScanLine(y)), out.image.data + size_t(y) * width * 3,
                        width);
}
